#include "tests/support/ZintSymbols.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/RunTool.h"

namespace velmira::testing {

namespace {

bool Zint(const std::string& path, const std::vector<std::string>& options,
          const std::string& text) {
    std::vector<std::string> args = {"-b", "58", "--quietzones", "--scale=2", "--filetype=png"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", path, "-d", text});
    return RunTool(VELMIRA_ZINT, args) == 0;
}

// Runs zint on the text, written to a file so that nothing reads it as an option, with the
// given options, writing `output`; false when zint fails.
bool RunZint(const ScratchDir& dir, const std::string& text, int version, char level,
             std::vector<std::string> options, const std::string& output) {
    const std::string input =
        dir.Write("text", std::vector<std::uint8_t>(text.begin(), text.end()));
    std::vector<std::string> args = {"-b", "145", "--vers=" + std::to_string(version),
                                     std::string("--secure=") + (level == 'H' ? "4" : "2")};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"-o", output, "-i", input});
    return RunTool(VELMIRA_ZINT, args) == 0;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int MessageParity(std::string_view bytes) {
    int parity = 0;
    for (const char b : bytes)
        parity ^= static_cast<unsigned char>(b);
    return parity;
}

bool WriteStructuredAppendPng(const std::string& path, int index, int count, int parity,
                              const std::string& text, bool asBytes) {
    std::vector<std::string> options = {"--structapp=" + std::to_string(index) + "," +
                                        std::to_string(count) + "," + std::to_string(parity)};
    if (asBytes) options.push_back("--binary");
    return Zint(path, options, text);
}

bool WriteZintPng(const std::string& path, const std::string& text) {
    return Zint(path, {}, text);
}

SymbolModules RmqrSymbol::Modules() const {
    return SymbolModules(Width, Height, [this](int x, int y) { return IsDark(x, y); });
}

std::optional<RmqrSymbol> EncodeRmqr(const std::string& text, int version, char level) {
    const ScratchDir dir;
    // zint's text output is its dump of the modules: a row a line, in hexadecimal digits.
    const std::string output = dir.Path() + "/symbol.txt";
    if (!RunZint(dir, text, version, level, {"--filetype=txt"}, output)) return std::nullopt;
    const std::string printed = Slurp(output);
    RmqrSymbol s;
    s.Version = version;
    std::istringstream lines(printed);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        std::string bits;
        for (const char c : line) {
            if (c == ' ') continue;
            const int v = std::stoi(std::string(1, c), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits += (v >> b & 1) != 0 ? '1' : '0';
        }
        if (!bits.empty()) rows.push_back(bits);
    }
    if (rows.empty()) return std::nullopt;
    s.Height = static_cast<int>(rows.size());
    // Each row is padded to whole hexadecimal digits; the symbol's width is the standard's.
    static constexpr int kWidths[] = {43, 59, 77, 99, 139, 43, 59, 77, 99, 139, 27,
                                      43, 59, 77, 99, 139, 27, 43, 59, 77, 99,  139,
                                      43, 59, 77, 99, 139, 43, 59, 77, 99, 139};
    s.Width = kWidths[version - 1];
    for (const std::string& bits : rows) {
        for (int x = 0; x < s.Width; ++x)
            s.Dark.push_back(bits.at(static_cast<std::size_t>(x)) == '1' ? 1 : 0);
    }
    return s;
}

std::optional<std::vector<std::uint8_t>> RmqrPng(const std::string& text, int version, char level,
                                                 double scale, int rotate, bool quietZone) {
    const ScratchDir dir;
    const std::string output = dir.Path() + "/symbol.png";
    std::ostringstream scaled;
    scaled << "--scale=" << scale;
    std::vector<std::string> options = {scaled.str(), "--rotate=" + std::to_string(rotate)};
    if (quietZone) options.push_back("--quietzones");
    if (!RunZint(dir, text, version, level, options, output)) return std::nullopt;
    const std::string png = Slurp(output);
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

}  // namespace velmira::testing

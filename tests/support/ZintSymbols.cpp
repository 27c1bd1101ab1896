#include "tests/support/ZintSymbols.h"

#include <cctype>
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

// zint's text output: one line a row of modules in hexadecimal digits, the first module the
// most significant bit of the first digit, each row padded to whole digits.
std::vector<std::vector<int>> ZintRows(const std::string& path) {
    std::vector<std::vector<int>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        std::vector<int> bits;
        for (const char ch : line) {
            if (!std::isxdigit(static_cast<unsigned char>(ch))) continue;
            const int nibble = std::stoi(std::string(1, ch), nullptr, 16);
            for (int b = 3; b >= 0; --b)
                bits.push_back((nibble >> b) & 1);
        }
        if (!bits.empty()) rows.push_back(std::move(bits));
    }
    return rows;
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

std::optional<SymbolModules> ZintQrCode(const std::string& text, int version, int level) {
    const ScratchDir dir;
    const std::string path = dir.Path() + "/symbol.txt";
    if (RunTool(VELMIRA_ZINT, {"-b", "58", "--vers=" + std::to_string(version),
                               "--secure=" + std::to_string(level), "--filetype=txt", "-o", path,
                               "-d", text}) != 0) {
        return std::nullopt;
    }
    const std::vector<std::vector<int>> rows = ZintRows(path);
    const int side = static_cast<int>(rows.size());
    if (side != 17 + 4 * version) return std::nullopt;
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) < side) return std::nullopt;
    }
    return SymbolModules(side, side, [&](int col, int row) {
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != 0;
    });
}

SymbolModules RmqrSymbol::Modules() const {
    return SymbolModules(Width, Height, [this](int x, int y) { return IsDark(x, y); });
}

std::optional<RmqrSymbol> EncodeRmqr(const std::string& text, int version, char level) {
    // The widths of the 32 sizes in version order; zint pads each row to whole digits.
    static constexpr int kWidths[] = {43, 59, 77, 99, 139, 43, 59, 77, 99, 139, 27,
                                      43, 59, 77, 99, 139, 27, 43, 59, 77, 99,  139,
                                      43, 59, 77, 99, 139, 43, 59, 77, 99, 139};
    if (version < 1 || version > 32) return std::nullopt;
    const ScratchDir dir;
    const std::string output = dir.Path() + "/symbol.txt";
    if (!RunZint(dir, text, version, level, {"--filetype=txt"}, output)) return std::nullopt;
    const std::vector<std::vector<int>> rows = ZintRows(output);
    RmqrSymbol s;
    s.Version = version;
    s.Width = kWidths[version - 1];
    s.Height = static_cast<int>(rows.size());
    if (rows.empty()) return std::nullopt;
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) < s.Width) return std::nullopt;
        for (int x = 0; x < s.Width; ++x)
            s.Dark.push_back(row[static_cast<std::size_t>(x)] != 0 ? 1 : 0);
    }
    return s;
}

std::optional<std::vector<std::uint8_t>> RmqrPng(const std::string& text, int version, char level,
                                                 double scale, int rotate, bool quietZone,
                                                 int eci) {
    const ScratchDir dir;
    const std::string output = dir.Path() + "/symbol.png";
    std::ostringstream scaled;
    scaled << "--scale=" << scale;
    std::vector<std::string> options = {scaled.str(), "--rotate=" + std::to_string(rotate)};
    if (quietZone) options.push_back("--quietzones");
    if (eci != 0) options.push_back("--eci=" + std::to_string(eci));
    if (!RunZint(dir, text, version, level, options, output)) return std::nullopt;
    std::ifstream in(output, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace velmira::testing

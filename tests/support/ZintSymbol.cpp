#include "tests/support/ZintSymbol.h"

#include "tests/support/BmpBuilder.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace velmira::testing {

namespace {

// Runs zint on the text written to a temporary file (so that no shell sees it) with the given
// options and gives what it prints, or none when it fails.
std::optional<std::string> RunZint(const std::string& text, int version, char level,
                                   const std::string& options) {
    const ScratchDir dir;
    const std::string input =
        dir.Write("text", std::vector<std::uint8_t>(text.begin(), text.end()));
    const std::string command = "zint -b 145 --vers=" + std::to_string(version) +
                                " --secure=" + (level == 'H' ? "4" : "2") + " " + options + " -i " +
                                input + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return std::nullopt;
    std::string printed;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        printed.append(buffer, n);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return printed;
}

}  // namespace

SymbolModules RmqrSymbol::Modules() const {
    return SymbolModules(Width, Height, [this](int x, int y) { return IsDark(x, y); });
}

std::optional<RmqrSymbol> EncodeRmqr(const std::string& text, int version, char level) {
    const std::optional<std::string> printed = RunZint(text, version, level, "--dump");
    if (!printed) return std::nullopt;
    RmqrSymbol s;
    s.Version = version;
    std::istringstream lines(*printed);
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
    std::ostringstream options;
    options << "--scale=" << scale << " --rotate=" << rotate << (quietZone ? " --quietzones" : "")
            << " -o " << output;
    if (!RunZint(text, version, level, options.str())) return std::nullopt;
    std::ifstream in(output, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace velmira::testing

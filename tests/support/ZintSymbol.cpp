#include "tests/support/ZintSymbol.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace velmira::testing {

namespace {

// Runs zint on the text written to a temporary file (so that no shell sees it) and gives what
// it prints, or none when it fails.
std::optional<std::string> RunZint(const std::string& text, int version, char level) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmira-rmqr-XXXXXX").string();
    char* path = pattern.data();
    const int fd = mkstemp(path);
    if (fd < 0) return std::nullopt;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    std::optional<std::string> out;
    if (written) {
        const std::string command = "zint -b 145 --vers=" + std::to_string(version) +
                                    " --secure=" + (level == 'H' ? "4" : "2") + " --dump -i " +
                                    pattern + " 2>/dev/null";
        if (FILE* pipe = popen(command.c_str(), "r")) {
            std::string printed;
            char buffer[4096];
            std::size_t n = 0;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                printed.append(buffer, n);
            const int status = pclose(pipe);
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) out = printed;
        }
    }
    unlink(path);
    return out;
}

}  // namespace

SymbolModules RmqrSymbol::Modules() const {
    return SymbolModules(Width, Height, [this](int x, int y) { return IsDark(x, y); });
}

std::optional<RmqrSymbol> EncodeRmqr(const std::string& text, int version, char level) {
    const std::optional<std::string> printed = RunZint(text, version, level);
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

}  // namespace velmira::testing

#include "tests/support/ZintSymbols.h"

#include <cctype>
#include <fstream>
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
    // One line a row of modules in hexadecimal digits, the first module the most significant
    // bit of the first digit.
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
    const int side = static_cast<int>(rows.size());
    if (side != 17 + 4 * version) return std::nullopt;
    for (const auto& row : rows) {
        if (static_cast<int>(row.size()) < side) return std::nullopt;
    }
    return SymbolModules(side, side, [&](int col, int row) {
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] != 0;
    });
}

}  // namespace velmira::testing

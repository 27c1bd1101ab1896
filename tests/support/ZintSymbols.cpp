#include "tests/support/ZintSymbols.h"

#include <vector>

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

}  // namespace velmira::testing

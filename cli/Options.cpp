#include "cli/Options.h"

namespace velmira::cli {

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (const std::string_view arg : args) {
        // A lone "-" is standard input, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--direct") {
            options.Direct = true;
        } else if (arg == "--help" || arg == "-h") {
            options.Requested = Options::Action::Help;
        } else if (arg == "--version") {
            if (options.Requested != Options::Action::Help)
                options.Requested = Options::Action::Version;
        } else {
            return UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (options.Requested == Options::Action::Decode && options.Files.empty()) {
        return UsageError{"no FILE given"};
    }
    return options;
}

std::string UsageText() {
    return "Usage: velmira-decode [--json] [--direct] FILE...\n"
           "Reads the QR Code symbol in each picture FILE and prints the text it carries.\n"
           "A FILE of '-' is read from standard input.\n"
           "\n"
           "  --json      one JSON object per FILE and line, in the order given\n"
           "  --direct    read each FILE as a 24-bit BMP as it stands, without converting it\n"
           "  --help      show this text\n"
           "  --version   show the version\n"
           "\n"
           "Exit status: 0 when every FILE was decoded, 1 when any was rejected or failed,\n"
           "2 for a usage error.\n";
}

}  // namespace velmira::cli

#include "cli/Options.h"

namespace velmira::cli {

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string_view arg = args[k];
        // A lone "-" is standard input, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--direct") {
            options.Direct = true;
        } else if (arg == "--correct") {
            options.Correct = true;
        } else if (arg == "--strict") {
            options.Strict = true;
        } else if (arg == "--explain") {
            options.Explain = true;
        } else if (arg == "--annotate") {
            if (k + 1 == args.size() || args[k + 1].empty()) {
                return UsageError{"--annotate needs a DIR"};
            }
            options.AnnotateDir = std::string(args[++k]);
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
    return "Usage: velmira-decode [--json] [--direct] [--correct] [--strict] [--explain]\n"
           "                      [--annotate DIR] FILE...\n"
           "Reads the QR Code symbol in each picture FILE and prints the text it carries.\n"
           "A FILE of '-' is read from standard input.\n"
           "\n"
           "  --json      one JSON object per FILE and line, in the order given\n"
           "  --direct    read each FILE as a 24-bit BMP as it stands, without converting it\n"
           "  --correct   correct the symbol with its own error correction before decoding;\n"
           "              a symbol damaged beyond correction is an error\n"
           "  --strict    exit 1 also when a read is not intact or stops at an unsupported mode\n"
           "  --explain   print a short report per FILE (format, blocks, segments) instead of\n"
           "              its text\n"
           "  --annotate DIR\n"
           "              write DIR/NAME.annotated.png, a picture of the modules as read, for\n"
           "              every FILE whose codewords were read\n"
           "  --help      show this text\n"
           "  --version   show the version\n"
           "\n"
           "Every read is checked against the symbol's own error correction; a read that is\n"
           "not intact gets a warning on standard error.\n"
           "\n"
           "Exit status: 0 when every FILE was decoded, 1 when any was rejected or failed,\n"
           "2 for a usage error.\n";
}

}  // namespace velmira::cli

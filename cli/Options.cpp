#include "cli/Options.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace velmira::cli {

namespace {

// More workers than this only cost memory: no machine this runs on has so many cores.
constexpr unsigned kMostJobs = 1024;

// The byte encodings a user may choose; US-ASCII is only ever chosen by an ECI header.
constexpr decoder::ByteEncoding kChoosableEncodings[] = {
    decoder::ByteEncoding::ShiftJis, decoder::ByteEncoding::Utf8, decoder::ByteEncoding::Iso8859_1,
    decoder::ByteEncoding::Auto};

std::optional<decoder::ByteEncoding> EncodingNamed(std::string_view name) {
    for (const decoder::ByteEncoding e : kChoosableEncodings) {
        if (decoder::ByteEncodingName(e) == name) return e;
    }
    return std::nullopt;
}

std::optional<unsigned> JobCount(std::string_view text) {
    unsigned n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMostJobs) {
        return std::nullopt;
    }
    return n;
}

// A number of bytes, plain or with a K, M or G suffix for 2^10, 2^20 or 2^30 ("1500M").
std::optional<std::uint64_t> ByteCount(std::string_view text) {
    std::uint64_t n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (error != std::errc() || n == 0) return std::nullopt;
    const std::string_view suffix(end, static_cast<std::size_t>(text.data() + text.size() - end));
    int shift = 0;
    if (suffix == "K") {
        shift = 10;
    } else if (suffix == "M") {
        shift = 20;
    } else if (suffix == "G") {
        shift = 30;
    } else if (!suffix.empty()) {
        return std::nullopt;
    }
    if (n > (std::numeric_limits<std::uint64_t>::max() >> shift)) return std::nullopt;
    return n << shift;
}

}  // namespace

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // An option's value follows it, or its '=' ("--jobs 4", "--jobs=4").
        const std::string_view name = arg.substr(0, arg.find('='));
        std::optional<std::string_view> value;
        if (name.size() < arg.size()) value = arg.substr(name.size() + 1);
        const auto takeValue = [&]() -> std::optional<std::string_view> {
            if (!value && i + 1 < args.size()) value = args[++i];
            return value;
        };
        const bool takesValue = name == "--files-from" || name == "--jobs" ||
                                name == "--byte-encoding" || name == "--annotate" ||
                                name == "--memory-limit";
        // A lone "-" is standard input, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.Files.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (takesValue && !takeValue()) {
            return UsageError{"option '" + std::string(name) + "' needs a value"};
        } else if (name == "--files-from") {
            if (options.FilesFrom) return UsageError{"--files-from may be given only once"};
            options.FilesFrom = std::string(*value);
        } else if (name == "--jobs") {
            options.Jobs = JobCount(*value);
            if (!options.Jobs) {
                return UsageError{"--jobs takes a number of workers from 1 to " +
                                  std::to_string(kMostJobs) + ", not '" + std::string(*value) +
                                  "'"};
            }
        } else if (name == "--memory-limit") {
            options.MemoryLimit = ByteCount(*value);
            if (!options.MemoryLimit) {
                return UsageError{
                    "--memory-limit takes a number of bytes, with K, M or G for "
                    "KiB, MiB or GiB, not '" +
                    std::string(*value) + "'"};
            }
        } else if (name == "--byte-encoding") {
            const auto encoding = EncodingNamed(*value);
            if (!encoding) {
                return UsageError{"unknown byte encoding '" + std::string(*value) +
                                  "' (shift-jis, utf-8, iso-8859-1 or auto)"};
            }
            options.Text.Bytes = *encoding;
        } else if (arg == "--eci") {
            options.Text.FollowEci = true;
        } else if (arg == "-0" || arg == "--null") {
            options.NullSeparated = true;
        } else if (arg == "--progress") {
            options.Progress = Options::ProgressLine::On;
        } else if (arg == "--no-progress") {
            options.Progress = Options::ProgressLine::Off;
        } else if (arg == "--json") {
            options.Json = true;
        } else if (arg == "--direct") {
            options.Direct = true;
        } else if (arg == "--correct") {
            options.Correct = true;
        } else if (arg == "--scaled") {
            options.Scaled = true;
        } else if (arg == "--strict") {
            options.Strict = true;
        } else if (arg == "--explain") {
            options.Explain = true;
        } else if (arg == "--escape") {
            options.Escape = true;
        } else if (name == "--annotate") {
            if (value->empty()) return UsageError{"--annotate needs a DIR"};
            options.AnnotateDir = std::string(*value);
        } else if (arg == "--help" || arg == "-h") {
            options.Requested = Options::Action::Help;
        } else if (arg == "--version") {
            if (options.Requested != Options::Action::Help)
                options.Requested = Options::Action::Version;
        } else {
            return UsageError{"unknown option '" + std::string(arg) + "'"};
        }
    }
    if (options.Requested != Options::Action::Decode) return options;
    if (options.Files.empty() && !options.FilesFrom) return UsageError{"no FILE given"};
    if (options.FilesFrom == "-" && std::ranges::find(options.Files, "-") != options.Files.end()) {
        return UsageError{"standard input cannot be both the list of files and a FILE"};
    }
    return options;
}

std::string UsageText() {
    return "Usage: velmira-decode [OPTION]... FILE...\n"
           "       velmira-decode [OPTION]... --files-from LIST [FILE]...\n"
           "Reads the QR Code symbol in each picture FILE and prints the text it carries.\n"
           "A FILE of '-' is read from standard input. A FILE that is a directory stands for\n"
           "every picture under it, found by content and taken in sorted path order.\n"
           "\n"
           "  --json                  one JSON object per FILE and line, in the order given\n"
           "  --direct                read each FILE as a 24-bit BMP as it stands, without\n"
           "                          converting it\n"
           "  --files-from LIST       read the FILEs after those named from LIST, one per line;\n"
           "                          a LIST of '-' is standard input\n"
           "  -0, --null              the names in LIST end in a NUL byte, not a newline\n"
           "  --jobs N                decode with N workers (default: one per usable core)\n"
           "  --memory-limit BYTES    the memory the workers' pictures may take together;\n"
           "                          K, M, G for KiB, MiB, GiB (default: a quarter of the\n"
           "                          physical memory, at most 4G); a worker waits while it is\n"
           "                          spent, and a picture that alone needs more is an error\n"
           "  --progress              show the progress line on standard error\n"
           "  --no-progress           never show it (default: shown when standard error is a\n"
           "                          terminal and more than one FILE is read)\n"
           "  --byte-encoding NAME    read byte-mode data as shift-jis (the default), utf-8,\n"
           "                          iso-8859-1, or auto: utf-8 when a segment is valid UTF-8\n"
           "                          beyond ASCII, shift-jis otherwise\n"
           "  --eci                   follow ECI headers: 3 (ISO-8859-1), 20 (Shift-JIS),\n"
           "                          26 (UTF-8) and 27 (US-ASCII) set the byte encoding of\n"
           "                          the segments after them; without it, or at any other\n"
           "                          designator, decoding stops there with result -1\n"
           "  --correct               correct the symbol with its own error correction before\n"
           "                          decoding; a symbol damaged beyond correction is an error\n"
           "  --scaled                read symbols whose modules are not a whole number of\n"
           "                          pixels (zoomed or resized pictures), from about 1.2 px\n"
           "  --strict                exit 1 also when a read is not intact or stops at an\n"
           "                          unsupported mode\n"
           "  --explain               print a short report per FILE (format, blocks, segments)\n"
           "                          instead of its text\n"
           "  --escape                show control characters in texts and names as escapes\n"
           "                          (\\n, \\t, \\x1b, \\u009b, \\\\), as is done when the\n"
           "                          output is a terminal\n"
           "  --annotate DIR          write DIR/PATH.annotated.png, a picture of the modules as\n"
           "                          read, for every FILE whose codewords were read; PATH is\n"
           "                          the FILE's path from the current directory\n"
           "  --help                  show this text\n"
           "  --version               show the version\n"
           "\n"
           "Every read is checked against the symbol's own error correction; a read that is\n"
           "not intact gets a warning on standard error. No picture file over 1 GiB is read.\n"
           "\n"
           "Exit status: 0 when every FILE was decoded, 1 when any was rejected or failed, a\n"
           "directory or LIST held no picture, or output could not be written, 2 for a usage\n"
           "error.\n";
}

}  // namespace velmira::cli

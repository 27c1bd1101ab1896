#include "cli/Options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>

#include "cli/Messages.h"
#include "decoder/decode/ByteEncoding.h"

namespace velmira::cli {

namespace {

// More workers than this only cost memory: no machine this runs on has so many cores.
constexpr unsigned kMostJobs = 1024;

// The longest --timeout, a day: no one means more of one file, and the deadline stays far
// from the clock's overflow.
constexpr unsigned kMostTimeout = 86'400;

// The byte encodings a user may choose; US-ASCII is only ever chosen by an ECI header.
constexpr decoder::ByteEncoding kChoosableEncodings[] = {
    decoder::ByteEncoding::ShiftJis, decoder::ByteEncoding::Utf8, decoder::ByteEncoding::Iso8859_1,
    decoder::ByteEncoding::Auto};

std::vector<std::string_view> EncodingNames() {
    std::vector<std::string_view> names;
    for (const decoder::ByteEncoding e : kChoosableEncodings)
        names.push_back(decoder::ByteEncodingName(e));
    return names;
}

constexpr std::pair<std::string_view, decoder::ReadOptions::Locate> kLocators[] = {
    {"exact", decoder::ReadOptions::Locate::Exact},
    {"anywhere", decoder::ReadOptions::Locate::Anywhere},
    {"auto", decoder::ReadOptions::Locate::Auto}};

std::vector<std::string_view> LocatorNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, locator] : kLocators)
        names.push_back(name);
    return names;
}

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

using Outcome = std::optional<UsageError>;  // none: the option is taken

template <bool Options::*Flag>
Outcome SetFlag(Options& options, std::string_view) {
    options.*Flag = true;
    return std::nullopt;
}

std::string_view FormatOption(OutputFormat format) {
    switch (format) {
        case OutputFormat::Json:
            return "--json";
        case OutputFormat::Explain:
            return "--explain";
        case OutputFormat::Raw:
            return "--raw";
        case OutputFormat::Plain:
            break;
    }
    return "";
}

// Each FILE is printed one way, so two options that choose two ways contradict each other.
template <OutputFormat Format>
Outcome Choose(Options& options, std::string_view) {
    if (options.Format != OutputFormat::Plain && options.Format != Format) {
        return UsageError{Tr("Options", "%1 and %2 cannot be given together",
                             {FormatOption(options.Format), FormatOption(Format)})};
    }
    options.Format = Format;
    return std::nullopt;
}

Outcome SetFilesFrom(Options& options, std::string_view list) {
    if (options.FilesFrom) return UsageError{Tr("Options", "--files-from may be given only once")};
    options.FilesFrom = std::string(list);
    return std::nullopt;
}

Outcome SetJobs(Options& options, std::string_view count) {
    options.Jobs = JobCount(count);
    if (options.Jobs) return std::nullopt;
    return UsageError{Tr("Options", "--jobs takes a number of workers from 1 to %1, not '%2'",
                         {std::to_string(kMostJobs), count})};
}

Outcome SetMemoryLimit(Options& options, std::string_view bytes) {
    options.MemoryLimit = ByteCount(bytes);
    if (options.MemoryLimit) return std::nullopt;
    return UsageError{
        Tr("Options",
           "--memory-limit takes a number of bytes, with K, M or G for KiB, MiB or GiB, not '%1'",
           {bytes})};
}

Outcome SetTimeout(Options& options, std::string_view seconds) {
    unsigned n = 0;
    const auto [end, error] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), n);
    if (error != std::errc() || end != seconds.data() + seconds.size() || n > kMostTimeout) {
        return UsageError{Tr("Options",
                             "--timeout takes a number of seconds from 0 to %1, not '%2'",
                             {std::to_string(kMostTimeout), seconds})};
    }
    options.Timeout = n;
    return std::nullopt;
}

Outcome SetByteEncoding(Options& options, std::string_view name) {
    const auto encoding = EncodingNamed(name);
    if (!encoding) {
        return UsageError{Tr("Options",
                             "unknown byte encoding '%1' (shift-jis, utf-8, iso-8859-1 or auto)",
                             {name})};
    }
    options.Chosen.Bytes = *encoding;
    return std::nullopt;
}

Outcome SetLocate(Options& options, std::string_view name) {
    for (const auto& [known, locator] : kLocators) {
        if (known != name) continue;
        options.Chosen.Locator = locator;
        return std::nullopt;
    }
    return UsageError{Tr("Options", "unknown locator '%1' (exact, anywhere or auto)", {name})};
}

Outcome SetAnnotateDir(Options& options, std::string_view dir) {
    if (dir.empty()) return UsageError{Tr("Options", "--annotate needs a DIR")};
    options.AnnotateDir = std::string(dir);
    return std::nullopt;
}

// "1-3,7", "5-" (page 5 to the end): page numbers from 1, ranges in any order.
Outcome SetPages(Options& options, std::string_view list) {
    const auto refuse = [&] {
        return UsageError{Tr("Options",
                             "--pages takes pages from 1 and ranges of them, such as 1-3,7 or "
                             "5-, not '%1'",
                             {std::string(list)})};
    };
    const auto number = [](std::string_view text) -> std::optional<int> {
        int n = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (error != std::errc() || end != text.data() + text.size() || n < 1) return std::nullopt;
        return n;
    };
    std::vector<std::pair<int, int>> ranges;
    std::string_view rest = list;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = rest.substr(0, comma);
        const std::size_t dash = item.find('-');
        const auto first = number(item.substr(0, dash));
        std::optional<int> last = first;
        if (dash != std::string_view::npos) {
            last = dash + 1 == item.size() ? std::numeric_limits<int>::max()
                                           : number(item.substr(dash + 1));
        }
        if (!first || !last || *last < *first) return refuse();
        ranges.emplace_back(*first, *last);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    options.Pages = std::move(ranges);
    return std::nullopt;
}

template <Options::ProgressLine Shown>
Outcome SetProgress(Options& options, std::string_view) {
    options.Progress = Shown;
    return std::nullopt;
}

Outcome SetHelp(Options& options, std::string_view) {
    options.Requested = Options::Action::Help;
    return std::nullopt;
}

// --help wins over --version wherever each stands.
Outcome SetVersion(Options& options, std::string_view) {
    if (options.Requested != Options::Action::Help) options.Requested = Options::Action::Version;
    return std::nullopt;
}

constexpr OptionRow kOptions[] = {
    {"--json", "", "", "one JSON object per FILE and line, in the order given",
     Choose<OutputFormat::Json>},
    {"--direct", "", "",
     "read each FILE as a 24-bit BMP as it stands, without\n"
     "converting it",
     SetFlag<&Options::Direct>},
    {"--files-from", "", "LIST",
     "read the FILEs after those named from LIST, one per line;\n"
     "a LIST of '-' is standard input",
     SetFilesFrom, ValueCompletion::File},
    {"--null", "-0", "",
     "the names in LIST end in a NUL byte, not a newline;\n"
     "with --raw, each symbol's data end in one",
     SetFlag<&Options::NullSeparated>},
    {"--jobs", "", "N", "decode with N workers (default: one per usable core)", SetJobs},
    {"--memory-limit", "", "BYTES",
     "the memory the workers' pictures may take together;\n"
     "K, M, G for KiB, MiB, GiB (default: a quarter of the\n"
     "physical memory, at most 4G); a worker waits while it is\n"
     "spent, and a picture that alone needs more is an error",
     SetMemoryLimit},
    {"--timeout", "", "SECONDS",
     "give up a FILE still being read after SECONDS, as an\n"
     "error of that FILE alone (default: 60; 0: no limit)",
     SetTimeout},
    {"--quiet", "-q", "",
     "no warnings and no progress line on standard error;\n"
     "errors are still told",
     SetFlag<&Options::Quiet>},
    {"--with-filename", "-H", "", "start each line of text with the FILE's name and ': '",
     SetFlag<&Options::WithFilename>},
    {"--raw", "", "",
     "write each symbol's data bytes as the symbol stores them\n"
     "(byte data as they are, Kanji as Shift-JIS, numeric and\n"
     "alphanumeric as ASCII), with no character set; with\n"
     "several symbols or FILEs, the bytes of each end in a\n"
     "newline (in NUL with --null)",
     Choose<OutputFormat::Raw>},
    {"--progress", "", "", "show the progress line on standard error",
     SetProgress<Options::ProgressLine::On>},
    {"--no-progress", "", "",
     "never show it (default: shown when standard error is a\n"
     "terminal and more than one FILE is read)",
     SetProgress<Options::ProgressLine::Off>},
    {"--classic", "", "",
     "read as the designed reader does: the exact locator,\n"
     "byte data as shift-jis, ECI, FNC1, structured append\n"
     "and Hanzi giving result -1 (default: the full profile:\n"
     "--locate auto, --byte-encoding auto, --eci, Hanzi read);\n"
     "the options below override either profile",
     [](Options& options, std::string_view) -> Outcome {
         options.Chosen.Profile = decoder::ReadOptions::Profile::Designed;
         return std::nullopt;
     }},
    {"--locate", "", "HOW",
     "exact: the symbol alone in the picture; anywhere: every\n"
     "symbol whose finder patterns lie upright or turned by\n"
     "quarter turns, light on dark too, each read verified;\n"
     "auto (the default): exact, and anywhere when that gives\n"
     "no intact read; the full profile then tries the photo\n"
     "locator (finder patterns at any angle, under a\n"
     "perspective) where nothing verified, and looks for Micro\n"
     "QR symbols beside",
     SetLocate, ValueCompletion::Choice, LocatorNames},
    {"--byte-encoding", "", "NAME",
     "read byte-mode data as shift-jis (the designed profile's),\n"
     "utf-8, iso-8859-1, or auto (the full profile's): utf-8\n"
     "when a segment is valid UTF-8 beyond ASCII, else shift-jis",
     SetByteEncoding, ValueCompletion::Choice, EncodingNames},
    {"--eci", "", "",
     "follow ECI headers (as the full profile does): 3\n"
     "(ISO-8859-1), 20 (Shift-JIS), 26 (UTF-8) and 27 (US-ASCII)\n"
     "set the byte encoding of the segments after them; without\n"
     "it under --classic, or at any other designator, decoding\n"
     "stops there with result -1",
     [](Options& options, std::string_view) -> Outcome {
         options.Chosen.FollowEci = true;
         return std::nullopt;
     }},
    {"--correct", "", "",
     "correct the symbol with its own error correction before\n"
     "decoding (the full profile's default); a symbol damaged\n"
     "beyond correction is an error",
     [](Options& options, std::string_view) -> Outcome {
         options.Chosen.Correct = true;
         return std::nullopt;
     }},
    {"--no-correct", "", "",
     "correct nothing: a read that is not intact is an error,\n"
     "its text unverified (--classic corrects nothing unless\n"
     "asked, and prints such a text with a warning)",
     [](Options& options, std::string_view) -> Outcome {
         options.Chosen.Correct = false;
         return std::nullopt;
     }},
    {"--scaled", "", "",
     "let the exact locator read symbols whose modules are not\n"
     "a whole number of pixels (zoomed or resized pictures),\n"
     "from about 1.2 px",
     [](Options& options, std::string_view) -> Outcome {
         options.Chosen.Scaled = true;
         return std::nullopt;
     }},
    {"--strict", "", "", "exit 1 also when a read stops at an unsupported mode",
     SetFlag<&Options::Strict>},
    {"--join", "", "",
     "put the symbols of each Structured Append message read in\n"
     "the FILEs together in the order of their sequence, and\n"
     "print the message once, when every part was read and its\n"
     "parity holds; a message short of a part or whose parity\n"
     "fails is an error",
     SetFlag<&Options::Join>},
    {"--explain", "", "",
     "print a short report per FILE (format, blocks, segments)\n"
     "instead of its text",
     Choose<OutputFormat::Explain>},
    {"--escape", "", "",
     "show control characters in texts and names as escapes\n"
     "(\\n, \\t, \\x1b, \\u009b, \\\\), as is done when the\n"
     "output is a terminal",
     SetFlag<&Options::Escape>},
    {"--annotate", "", "DIR",
     "write DIR/PATH.annotated.png, a picture of the modules as\n"
     "read, for every FILE whose codewords were read; PATH is\n"
     "the FILE's path from the current directory",
     SetAnnotateDir, ValueCompletion::Directory},
    {"--pages", "", "LIST",
     "read only these pages of each PDF or SVG: numbers and\n"
     "ranges from 1, such as 1-3,7 or 5- (default: every page,\n"
     "at most 1,000 a document)",
     SetPages},
    {"--help", "-h", "", "show this text", SetHelp},
    {"--version", "", "", "show the version", SetVersion},
};

// Where --help starts an option's lines of text; its names and value take the columns before.
constexpr std::size_t kHelpColumn = 26;
constexpr std::string_view kSeparator = ", ";

constexpr std::size_t NamesWidth(const OptionRow& row) {
    return 2 + (row.Short.empty() ? 0 : row.Short.size() + kSeparator.size()) + row.Name.size() +
           (row.Value.empty() ? 0 : 1 + row.Value.size());
}
static_assert(std::ranges::all_of(kOptions,
                                  [](const OptionRow& row) {
                                      return NamesWidth(row) + 2 <= kHelpColumn;
                                  }),
              "an option's names reach into --help's column of text");
static_assert(std::ranges::all_of(kOptions,
                                  [](const OptionRow& row) {
                                      return (row.Completes == ValueCompletion::Choice) ==
                                                 (row.Choices != nullptr) &&
                                             (row.Completes == ValueCompletion::Typed ||
                                              !row.Value.empty());
                                  }),
              "an option completes a value it does not take, or a choice it does not list");

const OptionRow* RowNamed(std::string_view name) {
    const auto row = std::ranges::find_if(kOptions, [&](const OptionRow& r) {
        return r.Name == name || (!r.Short.empty() && r.Short == name);
    });
    return row == std::end(kOptions) ? nullptr : row;
}

// The lines of --help for one option.
std::string HelpLines(const OptionRow& row) {
    std::string lines = "  ";
    if (!row.Short.empty()) lines.append(row.Short).append(kSeparator);
    lines.append(row.Name);
    if (!row.Value.empty()) lines.append(" ").append(row.Value);
    lines.append(kHelpColumn - lines.size(), ' ');
    const std::string translated = Tr("Options", std::string(row.Help).c_str());
    std::string_view help = translated;
    for (;;) {
        const std::size_t end = help.find('\n');
        lines.append(help.substr(0, end)).append("\n");
        if (end == std::string_view::npos) return lines;
        help.remove_prefix(end + 1);
        lines.append(kHelpColumn, ' ');
    }
}

}  // namespace

library::ReadRequest RequestFor(const Options::ReadChoices& chosen) {
    library::ReadRequest request;
    request.Profile = chosen.Profile;
    request.Locator = chosen.Locator;
    request.Bytes = chosen.Bytes;
    request.FollowEci = chosen.FollowEci;
    request.Correct = chosen.Correct;
    request.Scaled = chosen.Scaled;
    return request;
}

decoder::ReadOptions ReadOptionsFor(const Options::ReadChoices& chosen) {
    return library::DecoderOptionsFor(RequestFor(chosen));
}

std::vector<int> ChosenPages(const std::vector<std::pair<int, int>>& ranges, int count) {
    std::vector<bool> chosen(static_cast<std::size_t>(std::max(count, 0)), ranges.empty());
    for (const auto& [first, last] : ranges) {
        for (int page = first; page <= std::min(last, count); ++page)
            chosen[static_cast<std::size_t>(page - 1)] = true;
    }
    std::vector<int> pages;
    for (int page = 1; page <= count; ++page) {
        if (chosen[static_cast<std::size_t>(page - 1)]) pages.push_back(page);
    }
    return pages;
}

std::span<const OptionRow> OptionTable() {
    return kOptions;
}

std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args) {
    Options options;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is standard input, not an option.
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            options.Files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // An option's value follows it, or its '=' ("--jobs 4", "--jobs=4"); an option that
        // takes none is known only by its whole spelling, so "--json=1" is no option.
        const std::size_t equals = arg.find('=');
        const std::string_view name = arg.substr(0, equals);
        const OptionRow* row = RowNamed(name);
        if (!row || (row->Value.empty() && equals != std::string_view::npos)) {
            return UsageError{Tr("Options", "unknown option '%1'", {arg})};
        }
        std::string_view value;
        if (equals != std::string_view::npos) {
            value = arg.substr(equals + 1);
        } else if (!row->Value.empty()) {
            if (i + 1 == args.size()) {
                return UsageError{Tr("Options", "option '%1' needs a value", {name})};
            }
            value = args[++i];
        }
        if (auto refused = row->Set(options, value)) return std::move(*refused);
    }
    options.Read = ReadOptionsFor(options.Chosen);
    if (options.Requested != Options::Action::Decode) return options;
    if (options.Files.empty() && !options.FilesFrom)
        return UsageError{Tr("Options", "no FILE given")};
    if (options.FilesFrom == "-" && std::ranges::find(options.Files, "-") != options.Files.end()) {
        return UsageError{
            Tr("Options", "standard input cannot be both the list of files and a FILE")};
    }
    if (options.Format == OutputFormat::Raw && options.WithFilename) {
        return UsageError{
            Tr("Options", "%1 and %2 cannot be given together", {"--raw", "--with-filename"})};
    }
    return options;
}

std::string UsageText() {
    std::string text = Tr("Options",
                          "Usage: velmira-decode [OPTION]... FILE...\n"
                          "       velmira-decode [OPTION]... --files-from LIST [FILE]...\n"
                          "Reads the QR Code symbols in each picture, PDF or SVG FILE and prints\n"
                          "the text each carries, one line a symbol, in reading order, page by\n"
                          "page. A FILE of '-' is read from standard input. A FILE that is a\n"
                          "directory stands for every picture, PDF and SVG under it, found by\n"
                          "content and taken in sorted path order.\n") +
                       "\n";
    for (const OptionRow& row : kOptions) {
        if (!row.Help.empty()) text += HelpLines(row);
    }
    return text + "\n" +
           Tr("Options",
              "Every read is checked against the symbol's own error correction, which corrects\n"
              "it (--no-correct: never); a corrected read gets a warning on standard error,\n"
              "and a symbol damaged beyond correction prints no text: its message goes to\n"
              "standard error, and --json keeps its text apart as unverifiedText. --classic\n"
              "corrects nothing unless asked (--correct) and prints a read that is not intact\n"
              "with a warning. No picture file over 1 GiB is read.\n") +
           "\n" +
           Tr("Options",
              "Exit status: 0 when every FILE was decoded and every read is intact or\n"
              "corrected; 1 when a read is damaged beyond correction or, with --no-correct or\n"
              "--classic, not intact (with --strict, also when one stops at an unsupported\n"
              "mode), a FILE was rejected or failed, a directory or LIST held no picture, or\n"
              "output could not be written; 2 for a usage error; 3 when no FILE held a symbol\n"
              "that could be found and nothing else went wrong.\n") +
           "\n" +
           Tr("Options",
              "Bash completes the options and their files once the package is installed\n"
              "(/usr/share/bash-completion/completions/velmira-decode).\n");
}

}  // namespace velmira::cli

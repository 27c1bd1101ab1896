#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/decode/ByteEncoding.h"
#include "library/Reading.h"

namespace velmira::cli {

// What is printed for each FILE: its text, one JSON object, a short report for a person, or
// the data bytes of its symbols as stored.
enum class OutputFormat { Plain, Json, Explain, Raw };

struct Options {
    enum class Action { Decode, Help, Version };
    Action Requested = Action::Decode;
    OutputFormat Format = OutputFormat::Plain;
    bool Direct = false;             // hand each file to the decoder as a BMP, without Qt
    bool Strict = false;             // exit 1 also for a read that stops at an unsupported mode
    bool Escape = false;             // control characters escaped even off a terminal
    bool Quiet = false;              // no warnings and no progress line on stderr
    bool WithFilename = false;       // each line of text led by "FILE: "
    bool Join = false;               // Structured Append messages put together over the batch
    std::string AnnotateDir;         // where the annotated pictures go; empty for none
    std::vector<std::string> Files;  // "-" is standard input; a directory is walked
    // The pages of each PDF or SVG read, from 1, as ranges [first, last]; none: every page.
    std::vector<std::pair<int, int>> Pages;

    // Batches
    std::optional<std::string> FilesFrom;  // a list of files read after Files; "-": stdin
    bool NullSeparated = false;    // the list's names end in NUL, not in newline; with --raw,
                                   // each symbol's data end in NUL
    std::optional<unsigned> Jobs;  // workers; none: one per usable core
    enum class ProgressLine { Auto, On, Off };
    ProgressLine Progress = ProgressLine::Auto;  // Auto: when stderr is a terminal
    std::optional<std::uint64_t> MemoryLimit;    // bytes for pictures in flight; none: default
    unsigned Timeout = 60;                       // seconds one FILE may take; 0: no limit

    // What the command line asked of the decoder. Read is made from it once every option is
    // parsed: the profile first, then each option given, which overrides the profile's
    // default for it whatever the order of the two.
    struct ReadChoices {
        decoder::ReadOptions::Profile Profile = decoder::ReadOptions::Profile::Full;
        std::optional<decoder::ReadOptions::Locate> Locator;  // --locate
        std::optional<decoder::ByteEncoding> Bytes;           // --byte-encoding
        bool FollowEci = false;                               // --eci
        std::optional<bool> Correct;                          // --correct, --no-correct
        bool Scaled = false;                                  // --scaled
    };
    ReadChoices Chosen;
    // How every decoder reads: the full profile unless --classic, with the options above.
    decoder::ReadOptions Read = decoder::ReadOptions::Full();
};

// The reading entry's request for what the command line chose, and the decoder's options the
// entry makes of it.
library::ReadRequest RequestFor(const Options::ReadChoices& chosen);
decoder::ReadOptions ReadOptionsFor(const Options::ReadChoices& chosen);

// The pages of a document of `count` pages that `ranges` (Options::Pages) choose, from 1,
// each once, in page order; every page when `ranges` is empty.
std::vector<int> ChosenPages(const std::vector<std::pair<int, int>>& ranges, int count);

// A command line that cannot be run; the message says why.
struct UsageError {
    std::string Message;
};

// What bash completes an option's value with: nothing, for a value that is the user's to
// type; a file; a directory; or one of the values the option takes.
enum class ValueCompletion { Typed, File, Directory, Choice };

// One option of the command line: what parsing, --help, the bash completion and the manual
// page's check read.
struct OptionRow {
    std::string_view Name;   // "--jobs"; a row without Help is a spelling --help leaves out
    std::string_view Short;  // "-0", listed before Name; or empty
    std::string_view Value;  // what --help calls its value ("N"); empty for an option without
    std::string_view Help;   // --help's lines for it, '\n' between them
    // Sets what the option asks for from its value (empty for an option without one); a
    // value it cannot take, or a contradiction with an option before it, is a UsageError.
    std::optional<UsageError> (*Set)(Options& options, std::string_view value);
    ValueCompletion Completes = ValueCompletion::Typed;
    std::vector<std::string_view> (*Choices)() = nullptr;  // every value of a Choice
};

// Every option, in the order --help lists them.
std::span<const OptionRow> OptionTable();

// Parses the arguments after the program name. "--" ends the options.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args);

// The text of --help, in the language of the messages.
std::string UsageText();

}  // namespace velmira::cli

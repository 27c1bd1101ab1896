#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "decoder/ByteEncoding.h"

namespace velmira::cli {

struct Options {
    enum class Action { Decode, Help, Version };
    Action Requested = Action::Decode;
    bool Json = false;               // one JSON object per file instead of plain text
    bool Direct = false;             // hand each file to the decoder as a BMP, without Qt
    bool Correct = false;            // Reed-Solomon and format correction before decoding
    bool Scaled = false;             // the sampler for modules of any size, not whole pixels
    bool Strict = false;             // exit 1 also for a read that is not intact
    bool Explain = false;            // a short human report per file instead of its text
    bool Escape = false;             // control characters escaped even off a terminal
    std::string AnnotateDir;         // where the annotated pictures go; empty for none
    std::vector<std::string> Files;  // "-" is standard input; a directory is walked

    // Batches
    std::optional<std::string> FilesFrom;  // a list of files read after Files; "-": stdin
    bool NullSeparated = false;            // the list's names end in NUL, not in newline
    std::optional<unsigned> Jobs;          // workers; none: one per usable core
    enum class ProgressLine { Auto, On, Off };
    ProgressLine Progress = ProgressLine::Auto;  // Auto: when stderr is a terminal
    std::optional<std::uint64_t> MemoryLimit;    // bytes for pictures in flight; none: default

    decoder::TextSettings Text;  // --byte-encoding and --eci
};

// A command line that cannot be run; the message says why.
struct UsageError {
    std::string Message;
};

// Parses the arguments after the program name. "--" ends the options.
std::variant<Options, UsageError> ParseOptions(const std::vector<std::string_view>& args);

// The text of --help.
std::string UsageText();

}  // namespace velmira::cli

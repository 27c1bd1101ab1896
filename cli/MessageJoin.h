#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/FileJob.h"
#include "cli/Report.h"
#include "decoder/StructuredAppend.h"

namespace velmira::cli {

// A symbol of a Structured Append message, held by --join until the batch ends.
struct HeldPart {
    std::string File;         // as the batch names it
    std::optional<int> Page;  // of a document
    int Symbol = 1;           // the file's symbol, from 1, in reading order
    decoder::StructuredAppend Append;
    std::vector<decoder::SegmentRecord> Segments;
};

// The parts of messages that `outcome` read and verified (intact, or corrected under
// --correct) to their end; a symbol whose text may be wrong takes no part.
std::vector<HeldPart> PartsOf(const FileOutcome& outcome);

// The Structured Append messages of a batch, put together when it ends (--join).
class MessageJoin {
public:
    // Holds the parts of one file, in report order; past the most a batch holds, none.
    void Add(std::vector<HeldPart> parts);
    // Writes every message in the order of its first part: a whole message's text (plain),
    // data (--raw) or record (--json) on `out`; a message short of a part, with two parts
    // for one place or with a parity that fails as an error on `err`, with its JSON record
    // under --json. False when any was not whole, or parts were left out.
    bool Write(const ReportStyle& style, std::string& out, std::string& err) const;

private:
    std::vector<HeldPart> held_;
    std::size_t dropped_ = 0;  // parts past the most held
};

}  // namespace velmira::cli

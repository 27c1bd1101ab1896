#pragma once

#include <functional>
#include <ostream>
#include <variant>

#include "cli/FileJob.h"
#include "cli/Options.h"

namespace velmira::cli {

// Writes the report of one file: the text or JSON line on `out`, anything for a person on `err`.
// It runs on the workers, several at once.
using ReportWriter =
    std::function<void(const FileOutcome& outcome, std::ostream& out, std::ostream& err)>;

// How a batch went, for the exit status.
enum class BatchOutcome {
    Decoded,       // every file gave a result of 1 or -1 (--strict: 1), every read intact
    Failed,        // any other file, or a problem with a directory, the list or the output
    NothingFound,  // every file was a picture holding nothing that could be taken for a
                   // symbol, and nothing else went wrong
};

// Decodes the batch that `options` name (FILEs, directories, the list of --files-from) on
// the workers, each with a decoder of its own, and reports every file in argument order as
// soon as it and every file before it are done. Workers run at most a window of files ahead
// of the report, so memory stays flat whatever the batch's size. No file is taken once standard
// output has failed. A file whose annotated picture was asked for and not written has failed.
// A UsageError when the list of files cannot be opened.
std::variant<BatchOutcome, UsageError> RunBatch(const Options& options, const ReportWriter& report);

}  // namespace velmira::cli

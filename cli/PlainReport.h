#pragma once

#include <ostream>
#include <string>

#include "cli/FileJob.h"
#include "cli/Report.h"

namespace velmira::cli {

// The person's words a failure is told in ("no QR Code symbol found"), in the language of the
// messages.
std::string PersonMessage(const std::string& message);

// Every problem with one file, on `err`, in the one form GNU tools use:
// "velmira-decode: FILE: MESSAGE", in the language of the messages. A read that is not
// intact gives "velmira-decode: FILE: warning: ..." (unless quiet), a size rejection the
// decoder's title and message, a failure what a person is told; under --explain the kind
// and the decoder's stage follow in parentheses.
void WriteProblems(const ReportStyle& style, const FileOutcome& outcome, std::ostream& err);

// Plain report: the decoded text of each symbol and a newline on `out`, led by "FILE: " with
// -H; its problems on `err`.
void WritePlain(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
                std::ostream& err);

// --raw: each symbol's data bytes as stored on `out`, each followed by NUL with --null, by a
// newline where the run may write several symbols, and nothing else; its problems on `err`.
void WriteRaw(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
              std::ostream& err);

}  // namespace velmira::cli

#pragma once

#include <ostream>
#include <string>

#include "cli/FileJob.h"

namespace velmira::cli {

// One line of JSON for the outcome (without the newline), UTF-8 characters as they are.
std::string FormatJson(const FileOutcome& outcome);

// Plain report: the decoded text and a newline on `out`; a rejection as "FILE: TITLE: MESSAGE"
// and a failure as "FILE: error: KIND: DETAIL" on `err`.
// A read that is not intact adds "FILE: warning: ..." on `err`.
void WritePlain(const FileOutcome& outcome, std::ostream& out, std::ostream& err);

// --explain: a short report for a person, on `out`: version, level, mask, both format copies,
// each block's state, the segments and the result.
void WriteExplained(const FileOutcome& outcome, std::ostream& out);

}  // namespace velmira::cli

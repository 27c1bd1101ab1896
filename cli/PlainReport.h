#pragma once

#include <ostream>

#include "cli/FileJob.h"
#include "cli/Report.h"

namespace velmira::cli {

// Plain report: the decoded text and a newline on `out`; a rejection as "FILE: TITLE: MESSAGE"
// and a failure as "FILE: error: KIND: DETAIL" on `err`.
// A read that is not intact adds "FILE: warning: ..." on `err`.
void WritePlain(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out,
                std::ostream& err);

}  // namespace velmira::cli

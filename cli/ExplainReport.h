#pragma once

#include <ostream>

#include "cli/FileJob.h"
#include "cli/Report.h"

namespace velmira::cli {

// --explain: a short report for a person, on `out`: version, level, mask, both format copies,
// each block's state, the segments and the result.
void WriteExplained(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out);

}  // namespace velmira::cli

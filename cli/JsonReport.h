#pragma once

#include <string>

#include "cli/FileJob.h"

namespace velmira::cli {

// One line of JSON for the outcome (without the newline), UTF-8 characters as they are. A
// file name that is not well-formed UTF-8 is also given as its bytes, in "fileBytes".
std::string FormatJson(const FileOutcome& outcome);

}  // namespace velmira::cli

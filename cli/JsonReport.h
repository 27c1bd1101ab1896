#pragma once

#include <string>

#include <vector>

#include "cli/FileJob.h"
#include "cli/MessageJoin.h"
#include "decoder/StructuredAppend.h"

namespace velmira::cli {

// One line of JSON for the outcome (without the newline), UTF-8 characters as they are. A
// file name that is not well-formed UTF-8 is also given as its bytes, in "fileBytes".
std::string FormatJson(const FileOutcome& outcome);

// One line of JSON for a Structured Append message of --join, whose parts index `held`:
// {"joined": {...}}, its text null unless it is whole.
std::string FormatJoinedJson(const decoder::JoinedMessage& message,
                             const std::vector<HeldPart>& held);

}  // namespace velmira::cli

#pragma once

#include <string>
#include <vector>

namespace velmira::testing {

// Runs another program (an encoder such as zint, a converter) at `program` with `args`, no
// shell in between, its output left to the test's own; its exit status, or -1 when it did not
// exit.
int RunTool(const char* program, const std::vector<std::string>& args);

}  // namespace velmira::testing

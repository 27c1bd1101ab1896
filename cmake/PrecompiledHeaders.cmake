# The standard headers that most of the program's files include, and any more headers given,
# precompiled once a target in the instrumented builds (the sanitized build and the fuzz
# targets), where each file's parse of them is about a tenth of its build time. The release
# build parses each file's own includes, so that a file that misses one still fails to build
# there.
function(velmira_precompile_standard_headers target)
    target_precompile_headers(${target} PRIVATE <algorithm> <array> <cmath> <cstddef> <cstdint>
                              <optional> <span> <string> <string_view> <utility> <vector>
                              ${ARGN})
endfunction()

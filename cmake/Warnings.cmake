# The compiler warnings of every target of the tree, as the interface library
# velmira_warnings that each links PRIVATE; errors when VELMIRA_WARNINGS_AS_ERRORS is on.
# Included by the top level and by bench/ and fuzz/ when they configure on their own.
if(TARGET velmira_warnings)
    return()
endif()
add_library(velmira_warnings INTERFACE)
target_compile_options(velmira_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                       -Wno-sign-conversion)
# GCC 12 reports std::string assignments at -O3 as overlapping copies (GCC bug 105329).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(velmira_warnings INTERFACE -Wno-restrict)
endif()
if(VELMIRA_WARNINGS_AS_ERRORS)
    target_compile_options(velmira_warnings INTERFACE -Werror)
endif()

#pragma once

#include <cstdint>

namespace velmira::decoder {

// What a module of a symbol is (ISO/IEC 18004, 6.3 and 7.9 to 7.10): one of the function
// patterns, a format or version information module, the dark module, or a data module (data
// and error correction codewords and the remainder bits). FunctionRegions says which is where.
enum class ModuleKind : std::uint8_t {
    Data,
    Finder,
    Separator,
    Timing,
    Alignment,
    Format,
    Version,
    DarkModule,
};

}  // namespace velmira::decoder

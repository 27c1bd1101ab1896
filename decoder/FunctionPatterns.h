#pragma once

#include <cstdint>
#include <vector>

#include "decoder/DecodeContext.h"
#include "decoder/ModuleKind.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// One rectangle of modules of one kind, columns and rows inclusive.
struct FunctionRegion {
    int FirstColumn;
    int LastColumn;
    int FirstRow;
    int LastRow;
    ModuleKind Kind;
};

// The function modules of `version` on a grid of `size` modules a side (17 + 4 × version for
// a symbol) as rectangles, painted in this order, each over the ones before: the alignment
// patterns, the three corner areas as format information with their separators and finder
// patterns inside them, the dark module, the timing patterns between the separators (over
// the alignment patterns that sit on row or column 6), and the version information. Every
// module they leave is a data module. A version outside 1 to 40 has corners and timing only.
// The one description of where a symbol's function modules lie.
std::vector<FunctionRegion> FunctionRegions(int version, int size);

// Markers written into ModuleMatrix over every function module; data modules keep 0 or 1.
inline constexpr std::int16_t AlignmentMarker = -100;
inline constexpr std::int16_t FinderMarker = -200;  // finder, separator, format, dark module
inline constexpr std::int16_t TimingMarker = -300;
inline constexpr std::int16_t VersionMarker = -400;

// The marker MarkFunctionPatterns writes over a module of `kind`.
std::int16_t MarkerOf(ModuleKind kind);

// Marks the function modules of `version` with MarkerOf their kind, and the whole of row 6
// and column 6 with the timing marker, the finder and separator modules there included.
void MarkFunctionPatterns(DecodeContext& context, Int16 version);

}  // namespace velmira::decoder

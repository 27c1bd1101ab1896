#pragma once

#include <vector>

#include "decoder/geometry/ModuleKind.h"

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

}  // namespace velmira::decoder

#pragma once

#include <cstdint>

#include "decoder/DecodeContext.h"

namespace velmira::decoder {

struct FormatPosition {
    std::int16_t Column;
    std::int16_t Row;
};

// Format information beside the top-left finder pattern, ISO/IEC 18004 Figure 25: bit 14
// first, along row 8 from the left edge (skipping the timing column 6), then up column 8
// (skipping the timing row 6).
inline constexpr FormatPosition kFormatPositions[15] = {
    {0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
    {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0},
};

// Reads the copy of the format information beside the top-left finder pattern, removes its
// fixed mask and sets EcLevel and MaskPattern. No BCH correction: any 15 modules give a level
// and a mask.
void ReadFormatInformation(DecodeContext& context);

}  // namespace velmira::decoder

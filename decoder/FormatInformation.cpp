#include "decoder/FormatInformation.h"

namespace velmira {

namespace {

struct FormatPosition {
    std::int16_t Column;
    std::int16_t Row;
};

// Format information beside the top-left finder pattern, ISO/IEC 18004 Figure 25: bit 14
// first, along row 8 from the left edge (skipping the timing column 6), then up column 8
// (skipping the timing row 6).
constexpr FormatPosition kFormatPositions[15] = {
    {0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
    {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0},
};

}  // namespace

void ReadFormatInformation(DecodeContext& context) {
    DecodeContext& c = context;
    for (std::size_t i = 0; i < 15; ++i) {
        c.FormatModules[i] = c.ModuleMatrix(kFormatPositions[i].Column, kFormatPositions[i].Row);
    }
    c.FormatMaskText = "101010000010010";
    for (std::size_t i = 0; i < 15; ++i) {
        const Int16 maskBit = c.FormatMaskText[i] == '1' ? 1 : 0;
        c.FormatBits[i] = Mod(maskBit + c.FormatModules[i], Int16(2));
    }
    // Level indicators: L 01, M 00, Q 11, H 10.
    const Int16 v = c.FormatBits[0] * 2 + c.FormatBits[1];
    c.EcLevel = v == 1 ? "L" : v == 0 ? "M" : v == 3 ? "Q" : "H";
    c.MaskPattern = c.FormatBits[2] * 4 + c.FormatBits[3] * 2 + c.FormatBits[4];
}

}  // namespace velmira

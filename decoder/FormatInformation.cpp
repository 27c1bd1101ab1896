#include "decoder/FormatInformation.h"

namespace velmira::decoder {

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

}  // namespace velmira::decoder

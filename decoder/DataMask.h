#pragma once

#include "decoder/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// 1 when the data mask of the context's MaskPattern inverted the module at (column, row),
// else 0: the data mask pattern conditions of ISO/IEC 18004 (Table 10), i the row and j the
// column. Sums and products stay checked 16-bit quantities; the rest is plain arithmetic on
// coordinates that are never negative. Inline, since the codeword reader asks it once for
// every data module.
inline Int16 MaskCondition(const DecodeContext& context, Int16 column, Int16 row) {
    const int r = row.Value();
    const int c = column.Value();
    const auto sum = [&] { return (Int16(r) + c).Value(); };
    const auto product = [&] { return (Int16(r) * c).Value(); };
    bool inverted = false;
    switch (context.MaskPattern.Value()) {
        case 0:
            inverted = sum() % 2 == 0;
            break;
        case 1:
            inverted = r % 2 == 0;
            break;
        case 2:
            inverted = c % 3 == 0;
            break;
        case 3:
            inverted = sum() % 3 == 0;
            break;
        case 4:
            inverted = (r / 2 + c / 3) % 2 == 0;
            break;
        case 5:
            inverted = product() % 2 + product() % 3 == 0;
            break;
        case 6:
            inverted = (product() % 2 + product() % 3) % 2 == 0;
            break;
        case 7:
            inverted = (sum() % 2 + product() % 3) % 2 == 0;
            break;
    }
    return inverted ? 1 : 0;
}

}  // namespace velmira::decoder

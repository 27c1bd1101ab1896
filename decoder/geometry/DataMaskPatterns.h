#pragma once

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// True when data mask pattern `pattern` inverts the module in row i and column j: the data
// mask pattern conditions of ISO/IEC 18004 (Table 10); false for a pattern outside 0 to 7.
// Sums and products stay checked 16-bit quantities; the rest is plain arithmetic on
// coordinates that are never negative.
constexpr bool MaskInverts(int pattern, int i, int j) {
    const auto sum = [&] { return (Int16(i) + j).Value(); };
    const auto product = [&] { return (Int16(i) * j).Value(); };
    switch (pattern) {
        case 0:
            return sum() % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return sum() % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            return product() % 2 + product() % 3 == 0;
        case 6:
            return (product() % 2 + product() % 3) % 2 == 0;
        case 7:
            return (sum() % 2 + product() % 3) % 2 == 0;
        default:
            return false;
    }
}

}  // namespace velmira::decoder

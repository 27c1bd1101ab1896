#include "decoder/DataMask.h"

namespace velmira {

// The data mask pattern conditions of ISO/IEC 18004 (Table 10), i the row and j the column.
Int16 MaskCondition(const DecodeContext& context, Int16 column, Int16 row) {
    const Int16 r = row;
    const Int16 c = column;
    const auto is0 = [](Int16 v) { return v == 0 ? Int16(1) : Int16(0); };
    const Int16 two = 2;
    const Int16 three = 3;
    switch (context.MaskPattern.Value()) {
        case 0:
            return is0(Mod(r + c, two));
        case 1:
            return is0(Mod(r, two));
        case 2:
            return is0(Mod(c, three));
        case 3:
            return is0(Mod(r + c, three));
        case 4:
            return is0(Mod(Div(r, two) + Div(c, three), two));
        case 5:
            return is0(Mod(r * c, two) + Mod(r * c, three));
        case 6:
            return is0(Mod(Mod(r * c, two) + Mod(r * c, three), two));
        case 7:
            return is0(Mod(Mod(r + c, two) + Mod(r * c, three), two));
    }
    return 0;
}

}  // namespace velmira

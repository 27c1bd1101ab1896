#include "decoder/decode/CodewordReader.h"

#include <string>

#include "decoder/geometry/DataMask.h"
#include "decoder/geometry/PlacementWalk.h"
#include "decoder/support/ScopeGuard.h"

namespace velmira::decoder {

namespace {

using Walk = PlacementWalk;

void Store(DecodeContext& c, const Walk& w) {
    c.WalkColumn = w.Column;
    c.WalkRow = w.Row;
    c.WalkDirection = w.Direction;
    c.WalkSide = w.Side;
    c.CodewordsRead = w.Read;
}

}  // namespace

void ReadCodewords(DecodeContext& context) {
    DecodeContext& c = context;
    const int last = c.SymbolSize.Value() - 1;
    Walk w{last, last, -1, 0, 0};
    Store(c, w);
    const int count = c.DataCodewordCount.Value();
    int codeword = 0;
    int bitIndex = 0;
    const ScopeGuard publishWalk([&] { Store(c, w); });
    while (w.Read < count) {
        if (w.Column < 0) {
            // The grid holds fewer data modules than the layout asks for.
            throw DecodeError(DecodeErrorKind::Index, "the walk passed column 0 after " +
                                                          std::to_string(w.Read) + " of " +
                                                          std::to_string(count) + " codewords");
        }
        const Int16 v = c.ModuleMatrix(w.Column, w.Row);
        if (v >= 0) {
            Int16 bit = v;
            if (MaskCondition(c, w.Column, w.Row) == 1) bit = Mod(bit + 1, Int16(2));
            // The first bit read is the most significant.
            codeword = (Int16(codeword) * 2 + bit).Value();
            if (++bitIndex == 8) {
                c.DataCodewords[c.DataCodewordOrder[w.Read]] = codeword;
                codeword = 0;
                bitIndex = 0;
                ++w.Read;
            }
        }
        Move(w, last);
    }
}

}  // namespace velmira::decoder

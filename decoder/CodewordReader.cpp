#include "decoder/CodewordReader.h"

#include <array>
#include <string>

#include "decoder/DataMask.h"

namespace velmira {

namespace {

// One step of the placement walk: right cell then left cell of a column pair, up or down the
// pair, and at its end into the next pair to the left. The vertical timing column 6 is
// stepped over at the top of the pair of columns 8 and 7, which is always crossed upward.
void Move(DecodeContext& c) {
    const Int16 last = c.SymbolSize - 1;
    if (c.WalkSide == 0) {
        c.WalkColumn -= 1;
        c.WalkSide = 1;
        return;
    }
    c.WalkSide = 0;
    if (c.WalkDirection == -1 && c.WalkRow == 0) {
        c.WalkColumn -= 1;
        c.WalkDirection = 1;
        if (c.WalkColumn == 6) c.WalkColumn = 5;
    } else if (c.WalkRow == last && c.WalkDirection == 1) {
        c.WalkColumn -= 1;
        c.WalkDirection = -1;
    } else {
        c.WalkColumn += 1;
        c.WalkRow += c.WalkDirection;
    }
}

}  // namespace

void ReadCodewords(DecodeContext& context) {
    DecodeContext& c = context;
    c.WalkColumn = c.SymbolSize - 1;
    c.WalkRow = c.SymbolSize - 1;
    c.WalkDirection = -1;
    c.WalkSide = 0;
    c.CodewordsRead = 0;
    std::array<Int16, 8> bits{};
    std::size_t bitIndex = 0;

    while (c.CodewordsRead < c.DataCodewordCount) {
        if (c.WalkColumn < 0) {
            // The grid holds fewer data modules than the layout asks for.
            throw DecodeError(DecodeErrorKind::Index,
                              "the walk passed column 0 after " +
                                  std::to_string(c.CodewordsRead.Value()) + " of " +
                                  std::to_string(c.DataCodewordCount.Value()) + " codewords");
        }
        const Int16 v = c.ModuleMatrix(c.WalkColumn, c.WalkRow);
        if (v >= 0) {
            bits[bitIndex] = v;
            if (MaskCondition(c, c.WalkColumn, c.WalkRow) == 1) {
                bits[bitIndex] = Mod(bits[bitIndex] + 1, Int16(2));
            }
            if (++bitIndex == 8) {
                Int16 codeword = 0;
                for (const Int16 bit : bits)
                    codeword = codeword * 2 + bit;
                c.DataCodewords[c.DataCodewordOrder[c.CodewordsRead]] = codeword;
                bitIndex = 0;
                ++c.CodewordsRead;
            }
        }
        Move(c);
    }
}

}  // namespace velmira

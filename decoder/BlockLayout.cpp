#include "decoder/BlockLayout.h"

#include <string>

#include "decoder/BlockTable.h"

namespace velmira::decoder {

void BuildBlockLayout(DecodeContext& context, Int16 version, std::string_view ecLevel) {
    DecodeContext& c = context;
    const auto blocks = FindBlockCharacteristics(version, ecLevel);
    if (!blocks) {
        throw DecodeError(DecodeErrorKind::NoLayout, "no block layout for version " +
                                                         std::to_string(version.Value()) +
                                                         " level \"" + std::string(ecLevel) + "\"");
    }
    const auto [b1, b2, k1] = *blocks;
    const Int16 k2 = b2 > 0 ? k1 + 1 : k1;
    const Int16 d = b2 * k2 + b1 * k1;
    c.DataCodewordOrder.Reset(d.Value());
    c.DataCodewords.Reset(d.Value());

    // The symbol interleaves the blocks: codeword 0 of every block, then codeword 1 of every
    // block, and so on; at position K1, which only the longer group-2 blocks have, the
    // group-1 blocks are passed over. Block b's codewords start at its first stream position.
    const Int16 blockCount = b1 + b2;
    Int16 s = 0;
    for (Int16 j = 0; j < k2; ++j) {
        for (Int16 b = 0; b < blockCount; ++b) {
            const bool group1 = b < b1;
            if (group1 && j >= k1) continue;
            const Int16 start = group1 ? k1 * b : b1 * k1 + k2 * (b - b1);
            c.DataCodewordOrder[s] = start + j;
            ++s;
        }
    }
    c.DataCodewordCount = d;
}

}  // namespace velmira::decoder

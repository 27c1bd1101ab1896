#pragma once

#include "decoder/geometry/BlockTable.h"

namespace velmira::decoder {

// The data codewords of the blocks in the order the symbol holds them (ISO/IEC 18004, 7.6):
// codeword 0 of every block, then codeword 1 of every block, and so on; at index K1, which
// only the longer group-2 blocks have, the group-1 blocks are passed over. Calls
// visit(block, index) for each in that order.
template <typename Visit>
void ForEachInterleavedDataCodeword(const BlockCharacteristics& blocks, Visit visit) {
    const int b1 = blocks.B1.Value();
    const int k1 = blocks.K1.Value();
    const int count = b1 + blocks.B2.Value();
    const int k2 = blocks.B2.Value() > 0 ? k1 + 1 : k1;
    for (int j = 0; j < k2; ++j) {
        for (int b = 0; b < count; ++b) {
            if (b < b1 && j >= k1) continue;
            visit(b, j);
        }
    }
}

}  // namespace velmira::decoder

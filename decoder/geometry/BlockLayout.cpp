#include "decoder/geometry/BlockLayout.h"

#include <string>

namespace velmira::decoder {

void BuildBlockLayout(DecodeContext& context, Int16 version, std::string_view ecLevel) {
    DecodeContext& c = context;
    const auto blocks = FindBlockCharacteristics(version, ecLevel);
    if (!blocks) {
        throw DecodeError(DecodeErrorKind::NoLayout, "no block layout for version " +
                                                         std::to_string(version.Value()) +
                                                         " level \"" + std::string(ecLevel) + "\"");
    }
    // Named, not bound, so that the lambda below may capture them.
    const Int16 b1 = blocks->B1;
    const Int16 b2 = blocks->B2;
    const Int16 k1 = blocks->K1;
    const Int16 k2 = b2 > 0 ? k1 + 1 : k1;
    const Int16 d = b2 * k2 + b1 * k1;
    c.DataCodewordOrder.Reset(d.Value());
    c.DataCodewords.Reset(d.Value());

    // The stream holds the blocks one after the other: block b's codewords start at its
    // first stream position.
    Int16 s = 0;
    // Captured by name: clang 14, which builds the fuzz targets, captures no structured binding.
    ForEachInterleavedDataCodeword(*blocks, [&, b1 = b1, k1 = k1](int block, int index) {
        const Int16 b = block;
        const Int16 start = b < b1 ? k1 * b : b1 * k1 + k2 * (b - b1);
        c.DataCodewordOrder[s] = start + index;
        ++s;
    });
    c.DataCodewordCount = d;
}

}  // namespace velmira::decoder

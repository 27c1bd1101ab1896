#pragma once

#include <optional>
#include <string_view>

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The error correction blocks of one version and level, for the data codewords only:
// B1 blocks of K1 data codewords, then B2 blocks of K1 + 1.
struct BlockCharacteristics {
    Int16 B1;
    Int16 B2;
    Int16 K1;
};

// None for a version outside 1 to 40 or a level other than "L", "M", "Q", "H".
std::optional<BlockCharacteristics> FindBlockCharacteristics(Int16 version,
                                                             std::string_view ecLevel);

}  // namespace velmira::decoder

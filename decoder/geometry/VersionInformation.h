#pragma once

#include <cstdint>
#include <optional>

#include "decoder/designed/DecodeContext.h"

namespace velmira::decoder {

struct VersionPosition {
    int Column;
    int Row;
};

// Version information bit b (0 the least significant) on a symbol of `size` modules,
// ISO/IEC 18004 Figure 27: a 3 × 6 block left of the top-right finder, b running along its
// rows, and its transpose above the bottom-left finder.
constexpr VersionPosition TopRightVersionPosition(int b, int size) {
    return {size - 11 + b % 3, b / 3};
}
constexpr VersionPosition BottomLeftVersionPosition(int b, int size) {
    return {b / 3, size - 11 + b % 3};
}

// Both copies of the version information of versions 7 to 40, read from SampledModules: the
// 18 bits of each, the most significant bit 17, and whether each is a codeword of Table D.1.
struct VersionInformation {
    std::uint32_t TopRight = 0;
    std::uint32_t BottomLeft = 0;
    bool TopRightValid = false;
    bool BottomLeftValid = false;
};

VersionInformation ReadVersionInformation(const DecodeContext& context);
// The same from any sampled grid of a symbol's size, (column, row), 1 dark.
VersionInformation ReadVersionInformation(const Grid2D<std::int16_t>& modules);

// The version the copies give after BCH correction: of the two the one nearer a codeword of
// versions 7 to 40, the top-right on a tie; none when both lie more than 3 bits from one.
std::optional<int> CorrectedVersion(const VersionInformation& read);

}  // namespace velmira::decoder

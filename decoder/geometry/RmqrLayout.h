#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmira::decoder {

// Where everything lies in an rMQR symbol of one version (ISO/IEC 23941): the function
// patterns (finder pattern and its separator, finder sub-pattern, corner finder patterns,
// timing patterns along the four edges and down each alignment column, alignment patterns at
// top and bottom), the two format copies, and the data modules in the order of the placement
// walk. Cells are offsets x + y × width, (0, 0) at the top left.
struct RmqrLayout {
    int Version = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Function;  // 1 for a module of a function pattern or format copy
    std::vector<int> DataCells;          // every data module, in walk order
    // The cells of format bits 0 (least significant) to 17: beside the finder pattern, and
    // beside the finder sub-pattern.
    std::array<int, 18> FormatFinder{};
    std::array<int, 18> FormatSubFinder{};
};

// The layout of version 1 to 32.
RmqrLayout MakeRmqrLayout(int version);

// The one data mask of rMQR: a data module is inverted where (y / 2 + x / 3) is even.
constexpr bool RmqrMaskInverts(int x, int y) {
    return (y / 2 + x / 3) % 2 == 0;
}

}  // namespace velmira::decoder

#include "decoder/geometry/VersionInformation.h"

#include "decoder/ecc/BchCode.h"

namespace velmira::decoder {

namespace {

template <typename Place>
std::uint32_t VersionWord(const Grid2D<std::int16_t>& modules, Place place) {
    const auto n = static_cast<int>(modules.Width());
    std::uint32_t bits = 0;
    for (int b = 17; b >= 0; --b) {
        const VersionPosition p = place(b, n);
        bits = bits << 1 | (modules.At(p.Column, p.Row) == 1 ? 1 : 0);
    }
    return bits;
}

}  // namespace

VersionInformation ReadVersionInformation(const DecodeContext& context) {
    return ReadVersionInformation(context.SampledModules);
}

VersionInformation ReadVersionInformation(const Grid2D<std::int16_t>& modules) {
    VersionInformation read;
    read.TopRight = VersionWord(modules, TopRightVersionPosition);
    read.BottomLeft = VersionWord(modules, BottomLeftVersionPosition);
    read.TopRightValid = IsVersionCodeword(read.TopRight);
    read.BottomLeftValid = IsVersionCodeword(read.BottomLeft);
    return read;
}

std::optional<int> CorrectedVersion(const VersionInformation& read) {
    const BchMatch topRight = NearestVersionCodeword(read.TopRight);
    const BchMatch bottomLeft = NearestVersionCodeword(read.BottomLeft);
    constexpr int kCorrectableBits = 3;
    const BchMatch& chosen = topRight.Distance <= bottomLeft.Distance ? topRight : bottomLeft;
    if (chosen.Distance > kCorrectableBits) return std::nullopt;
    return static_cast<int>(chosen.Data);
}

}  // namespace velmira::decoder

#pragma once

#include <cstdint>
#include <vector>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The picture's local threshold: each block of kThresholdBlock × kThresholdBlock pixels gets
// the midpoint of the darkest and lightest pixel in the 5 × 5 blocks round it, or the fixed
// mid grey where those differ by less than a module edge's contrast (a flat area, where the
// choice changes nothing). Wide enough to see both levels of a finder of 40 px modules,
// narrow enough that a dark panel and a white page each get their own.
class LocalThreshold {
public:
    static constexpr int kBlockShift = BlockExtremes::kBlockShift;
    static constexpr int kBlock = BlockExtremes::kBlock;

    explicit LocalThreshold(const LuminanceGrid& luminance);
    // From the block extremes ReadLuminance gathered.
    explicit LocalThreshold(BlockExtremes&& blocks);

    std::uint8_t At(long long x, long long y) const {
        return levels_.At(static_cast<std::int16_t>(x >> kBlockShift),
                          static_cast<std::int16_t>(y >> kBlockShift));
    }
    // Below the threshold: dark in the picture, whatever the symbol's reflectance.
    bool Dark(const LuminanceGrid& luminance, long long x, long long y) const {
        return luminance.At(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) < At(x, y);
    }
    const Grid2D<std::uint8_t>& Blocks() const { return levels_; }
    // The darkest and the lightest pixel of each block itself.
    const Grid2D<std::uint8_t>& BlockLows() const { return low_; }
    const Grid2D<std::uint8_t>& BlockHighs() const { return high_; }

private:
    void Level();

    Grid2D<std::uint8_t> levels_;
    Grid2D<std::uint8_t> low_;
    Grid2D<std::uint8_t> high_;
};

// A finder pattern found in the picture: its centre in pixel coordinates (pixel x covering
// [x, x + 1)), its module size measured across it in x and in y, and whether its rings are
// reversed (light centre and outer ring on dark: a light-on-dark symbol).
struct FinderPattern {
    double X = 0;
    double Y = 0;
    double ModuleX = 0;
    double ModuleY = 0;
    bool Reversed = false;
    int Rows = 0;  // scanned rows that crossed it through its centre square

    double Module() const { return (ModuleX + ModuleY) / 2; }
};

// Whether five consecutive run lengths (in pixels) are those of a finder pattern crossed
// through its centre, 1:1:3:1:1, for modules of about 1.2 pixels and up, whole or not.
bool FinderRunsMatch(const int (&runs)[5]);

// Every finder pattern of the picture, normal and reversed: found on every other row as a
// 1:1:3:1:1 sequence of runs on the local threshold, then confirmed in its column and on a
// diagonal, its centre and module size taken from those crossings. The same pattern found on
// neighbouring rows is reported once. In the order found, top to bottom.
std::vector<FinderPattern> FindFinderPatterns(const LuminanceGrid& luminance,
                                              const LocalThreshold& threshold);

// The finder patterns of a picture with the threshold they were found on, kept once a locator
// has looked for them, so that the locators of the other symbol types do not look again.
struct FinderPatternSearch {
    LocalThreshold Threshold;
    std::vector<FinderPattern> Patterns;
};

}  // namespace velmira::decoder

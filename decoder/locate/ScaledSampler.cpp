#include "decoder/locate/ScaledSampler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "decoder/locate/GridFit.h"

namespace velmira::decoder {

namespace {

// Modules of this many pixels or more are read by a 3 × 3 majority.
constexpr double kMajorityPitch = 4;

}  // namespace

void SampleScaledModules(DecodeContext& context, const ScaledGrid& grid) {
    DecodeContext& c = context;
    const Int16 n = c.SymbolSize;
    c.ModuleMatrix.Reset(n.Value(), n.Value());
    const auto count = static_cast<std::size_t>(n.Value());
    std::vector<int> xs(count), ys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double centre = static_cast<double>(i) + 0.5;
        xs[i] = PixelAt(grid.Left + centre * grid.PitchX).Value();
        ys[i] = PixelAt(grid.Top + centre * grid.PitchY).Value();
    }
    // A majority of 3 × 3 pixels keeps a grey edge left by filtering from flipping a module;
    // below 4 pixels the 3 × 3 reaches into the neighbours blurred over the module's corners.
    const int reach = grid.PitchX >= kMajorityPitch && grid.PitchY >= kMajorityPitch ? 1 : 0;
    const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
    const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
    // Every pixel read below lies between these two.
    c.PixelMask.At(*minX - reach, *minY - reach);
    c.PixelMask.At(*maxX + reach, *maxY + reach);
    const auto first = static_cast<std::size_t>(*minX - reach);
    std::vector<std::int16_t> columnSums(reach == 0 ? 0
                                                    : static_cast<std::size_t>(*maxX - *minX + 3));
    for (std::size_t j = 0; j < count; ++j) {
        const auto modules = c.ModuleMatrix.Row(static_cast<int>(j));
        if (reach == 0) {
            const auto pixels = c.PixelMask.Row(ys[j]);
            for (std::size_t i = 0; i < count; ++i)
                modules[i] = pixels[static_cast<std::size_t>(xs[i])];
            continue;
        }
        // The three rows summed down each column first, in one pass the compiler vectorizes,
        // then three of those sums across for each module.
        const auto above = c.PixelMask.Row(ys[j] - 1);
        const auto middle = c.PixelMask.Row(ys[j]);
        const auto below = c.PixelMask.Row(ys[j] + 1);
        for (std::size_t x = 0; x < columnSums.size(); ++x) {
            const std::size_t at = first + x;
            columnSums[x] = static_cast<std::int16_t>(above[at] + middle[at] + below[at]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t x = static_cast<std::size_t>(xs[i]) - first;
            const int dark = columnSums[x - 1] + columnSums[x] + columnSums[x + 1];
            modules[i] = dark >= 5 ? 1 : 0;
        }
    }
}

}  // namespace velmira::decoder

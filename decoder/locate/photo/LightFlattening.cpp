#include "decoder/locate/photo/LightFlattening.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmira::decoder {

namespace {

constexpr int kBlockShift = 4;
constexpr int kBlock = 1 << kBlockShift;
constexpr int kPaper = 224;
constexpr long long kNear = 1;
constexpr long long kFar = 3;
// Below this white a block holds nothing light to scale by: it keeps the level it has.
constexpr int kLeastWhite = 24;

}  // namespace

void FlattenLight(const LuminanceGrid& in, LuminanceGrid& out) {
    const long long w = in.Width();
    const long long h = in.Height();
    const long long bw = (w + kBlock - 1) / kBlock;
    const long long bh = (h + kBlock - 1) / kBlock;
    const auto at = [&](long long bx, long long by) {
        return static_cast<std::size_t>(by * bw + bx);
    };
    std::vector<int> highs(static_cast<std::size_t>(bw * bh), 0);
    for (long long y = 0; y < h; ++y) {
        const auto row = in.Row(y);
        for (long long x = 0; x < w; ++x) {
            int& high = highs[at(x >> kBlockShift, y >> kBlockShift)];
            high = std::max<int>(high, row[static_cast<std::size_t>(x)]);
        }
    }
    // The lightest level within `reach` blocks of each block.
    const auto lightest = [&](long long bx, long long by, long long reach) {
        int m = 0;
        for (long long ny = std::max(0LL, by - reach); ny <= std::min(bh - 1, by + reach); ++ny) {
            for (long long nx = std::max(0LL, bx - reach); nx <= std::min(bw - 1, bx + reach); ++nx)
                m = std::max(m, highs[at(nx, ny)]);
        }
        return m;
    };
    std::vector<int> white(highs.size(), 0);
    for (long long by = 0; by < bh; ++by) {
        for (long long bx = 0; bx < bw; ++bx) {
            // Near, to follow a shadow's edge; but never below half the white further out,
            // so that inside a large dark module the dark is not taken for the paper.
            white[at(bx, by)] =
                std::max({lightest(bx, by, kNear), lightest(bx, by, kFar) / 2, kLeastWhite});
        }
    }
    out.ResetForOverwrite(w, h);
    // Each column's two block columns and its share of the right one, computed once.
    std::vector<long long> left(static_cast<std::size_t>(w));
    std::vector<long long> right(static_cast<std::size_t>(w));
    std::vector<double> share(static_cast<std::size_t>(w));
    for (long long x = 0; x < w; ++x) {
        const double fx = std::clamp((static_cast<double>(x) + 0.5) / kBlock - 0.5, 0.0,
                                     static_cast<double>(bw - 1));
        const auto k = static_cast<std::size_t>(x);
        left[k] = static_cast<long long>(fx);
        right[k] = std::min(left[k] + 1, bw - 1);
        share[k] = fx - static_cast<double>(left[k]);
    }
    std::vector<double> blockWhite(static_cast<std::size_t>(bw));
    for (long long y = 0; y < h; ++y) {
        // Between the centres of the block rows above and below.
        const double fy = std::clamp((static_cast<double>(y) + 0.5) / kBlock - 0.5, 0.0,
                                     static_cast<double>(bh - 1));
        const long long y0 = static_cast<long long>(fy);
        const long long y1 = std::min(y0 + 1, bh - 1);
        const double ay = fy - static_cast<double>(y0);
        for (long long bx = 0; bx < bw; ++bx) {
            blockWhite[static_cast<std::size_t>(bx)] =
                kPaper / (white[at(bx, y0)] * (1 - ay) + white[at(bx, y1)] * ay);
        }
        const auto source = in.Row(y);
        const auto target = out.Row(y);
        for (std::size_t k = 0; k < static_cast<std::size_t>(w); ++k) {
            // The scale of the white, interpolated along the row: near enough the scale of
            // the interpolated white for light that changes over blocks.
            const double scale = blockWhite[static_cast<std::size_t>(left[k])] * (1 - share[k]) +
                                 blockWhite[static_cast<std::size_t>(right[k])] * share[k];
            target[k] = static_cast<std::uint8_t>(std::min(255.0, source[k] * scale + 0.5));
        }
    }
}

void DeepenMidtones(const LuminanceGrid& in, LuminanceGrid& out) {
    std::array<std::uint8_t, 256> curve{};
    for (int g = 0; g < 256; ++g) {
        const double share = std::min(1.0, g / static_cast<double>(kPaper));
        curve[static_cast<std::size_t>(g)] =
            static_cast<std::uint8_t>(255 * share * share * share + 0.5);
    }
    out.ResetForOverwrite(in.Width(), in.Height());
    for (long long y = 0; y < in.Height(); ++y) {
        const auto source = in.Row(y);
        const auto target = out.Row(y);
        for (std::size_t x = 0; x < source.size(); ++x)
            target[x] = curve[source[x]];
    }
}

}  // namespace velmira::decoder

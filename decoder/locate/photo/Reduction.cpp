#include "decoder/locate/photo/Reduction.h"

#include <algorithm>
#include <vector>

namespace velmira::decoder {

namespace {

// Adds each of `cells` runs of F pixels to its sum.
template <int F>
void AddCells(const std::uint8_t* pixel, long long cells, unsigned* sums) {
    for (long long rx = 0; rx < cells; ++rx) {
        unsigned sum = 0;
        for (int k = 0; k < F; ++k)
            sum += pixel[rx * F + k];
        sums[rx] += sum;
    }
}

}  // namespace

void ReducePicture(const LuminanceGrid& in, int factor, LuminanceGrid& out) {
    const long long w = in.Width();
    const long long h = in.Height();
    const long long rw = (w + factor - 1) / factor;
    const long long rh = (h + factor - 1) / factor;
    out.ResetForOverwrite(rw, rh);
    std::vector<unsigned> sums(static_cast<std::size_t>(rw));
    for (long long ry = 0; ry < rh; ++ry) {
        std::fill(sums.begin(), sums.end(), 0U);
        const long long y0 = ry * factor;
        const long long y1 = std::min(h, y0 + factor);
        for (long long y = y0; y < y1; ++y) {
            const std::uint8_t* pixel = in.Row(y).data();
            // The cells a whole factor wide, at the factors used with their width known to
            // the compiler; then the narrower last one.
            const long long whole = w / factor;
            if (factor == 2) {
                AddCells<2>(pixel, whole, sums.data());
            } else if (factor == 4) {
                AddCells<4>(pixel, whole, sums.data());
            } else {
                for (long long rx = 0; rx < whole; ++rx) {
                    unsigned sum = 0;
                    for (long long k = 0; k < factor; ++k)
                        sum += pixel[rx * factor + k];
                    sums[static_cast<std::size_t>(rx)] += sum;
                }
            }
            for (long long rx = whole; rx < rw; ++rx) {
                const long long cells = std::min<long long>(factor, w - rx * factor);
                unsigned sum = 0;
                for (long long k = 0; k < cells; ++k)
                    sum += pixel[rx * factor + k];
                sums[static_cast<std::size_t>(rx)] += sum;
            }
        }
        const auto target = out.Row(ry);
        for (long long rx = 0; rx < rw; ++rx) {
            const long long cells = (std::min(w, (rx + 1) * factor) - rx * factor) * (y1 - y0);
            target[static_cast<std::size_t>(rx)] = static_cast<std::uint8_t>(
                (sums[static_cast<std::size_t>(rx)] + static_cast<unsigned>(cells / 2)) /
                static_cast<unsigned>(cells));
        }
    }
}

}  // namespace velmira::decoder

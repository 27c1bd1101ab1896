#include "decoder/locate/photo/Reduction.h"

#include <algorithm>
#include <vector>

namespace velmira::decoder {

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
            for (long long rx = 0; rx < rw; ++rx) {
                const long long cells = std::min<long long>(factor, w - rx * factor);
                unsigned sum = 0;
                for (long long k = 0; k < cells; ++k)
                    sum += pixel[k];
                sums[static_cast<std::size_t>(rx)] += sum;
                pixel += cells;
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

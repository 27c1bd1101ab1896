#pragma once

#include <cstdint>
#include <functional>

namespace velmira::picture {

// What loading one picture into the decoder's 24-bit BMP takes, known from the picture's
// header before any pixel is decoded.
struct PictureLoad {
    int Width = 0;  // 0 by 0 when the header gives no size
    int Height = 0;
    std::uint64_t Pixels = 0;     // at most; Width × Height when they are known
    std::uint64_t PeakBytes = 0;  // the most the load holds at once, the BMP included
    std::uint64_t BmpBytes = 0;   // the BMP it hands back
};

// Told what a load will take once the header is read and before the pixels take memory. It
// may wait until that memory can be spent, or refuse the picture by throwing.
using AdmitLoad = std::function<void(const PictureLoad&)>;

}  // namespace velmira::picture

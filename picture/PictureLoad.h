#pragma once

#include <algorithm>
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

// What the decoder holds for each pixel beyond the BMP: PixelMask's 2 bytes, and at most 4
// more for the scaled sampler's lists of module edges.
inline constexpr std::uint64_t kDecoderBytesPerPixel = 6;

// The most that loading the picture and decoding its BMP hold at once.
inline std::uint64_t DecodingBytes(const PictureLoad& load) {
    return std::max(load.PeakBytes, load.BmpBytes + load.Pixels * kDecoderBytesPerPixel);
}

// Told what a load will take once the header is read and before the pixels take memory. It
// may wait until that memory can be spent, or refuse the picture by throwing.
using AdmitLoad = std::function<void(const PictureLoad&)>;

}  // namespace velmira::picture

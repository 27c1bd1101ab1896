#include "picture/Bmp24.h"

#include <cstddef>
#include <limits>

namespace velmira::picture {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;
// 72 dots per inch; fixed so that the same pixels always give the same file. The decoder
// never looks at the resolution.
constexpr std::uint32_t kPixelsPerMetre = 2835;

void PutLe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value, int width) {
    for (int k = 0; k < width; ++k) {
        bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
    }
}

std::size_t Bmp24Stride(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
}

// One colour channel of a non-premultiplied pixel laid over white, rounded to nearest.
std::uint8_t OverWhite(int channel, int alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

std::vector<std::uint8_t> NewBmp24(int width, int height) {
    if (width < 1 || height < 1) throw PictureError("cannot write an empty picture as BMP");
    const std::size_t stride = Bmp24Stride(width);
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    if (imageSize > std::numeric_limits<std::uint32_t>::max() - kHeadersSize) {
        throw PictureError("picture too large for a BMP file");
    }
    std::vector<std::uint8_t> bmp(kHeadersSize + imageSize, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe(bmp, 2, static_cast<std::uint32_t>(bmp.size()), 4);
    PutLe(bmp, 10, static_cast<std::uint32_t>(kHeadersSize), 4);  // pixel data offset
    PutLe(bmp, 14, static_cast<std::uint32_t>(kInfoHeaderSize), 4);
    PutLe(bmp, 18, static_cast<std::uint32_t>(width), 4);
    PutLe(bmp, 22, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up rows
    PutLe(bmp, 26, 1, 2);                                   // colour planes
    PutLe(bmp, 28, 24, 2);                                  // bits per pixel
    PutLe(bmp, 30, 0, 4);                                   // BI_RGB, uncompressed
    PutLe(bmp, 34, static_cast<std::uint32_t>(imageSize), 4);
    PutLe(bmp, 38, kPixelsPerMetre, 4);
    PutLe(bmp, 42, kPixelsPerMetre, 4);
    // Colours used and important colours stay 0: no palette.
    return bmp;
}

std::uint64_t Bmp24Bytes(int width, int height) {
    return kHeadersSize +
           static_cast<std::uint64_t>(Bmp24Stride(width)) * static_cast<std::uint64_t>(height);
}

std::uint8_t* Bmp24Row(std::vector<std::uint8_t>& bmp, int height, int y) {
    const int width =
        static_cast<int>(bmp[18] | (bmp[19] << 8) | (bmp[20] << 16) | (bmp[21] << 24));
    return bmp.data() + kHeadersSize +
           static_cast<std::size_t>(height - 1 - y) * Bmp24Stride(width);
}

void PutOverWhite(std::uint8_t* bgr, int red, int green, int blue, int alpha) {
    // An opaque pixel keeps its colour: (c × 255 + 127) / 255 is c.
    if (alpha == 255) {
        bgr[0] = static_cast<std::uint8_t>(blue);
        bgr[1] = static_cast<std::uint8_t>(green);
        bgr[2] = static_cast<std::uint8_t>(red);
        return;
    }
    bgr[0] = OverWhite(blue, alpha);
    bgr[1] = OverWhite(green, alpha);
    bgr[2] = OverWhite(red, alpha);
}

}  // namespace velmira::picture

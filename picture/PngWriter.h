#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmira::picture {

// How a PNG stores its pixels: grey of 1, 2, 4 or 8 bits, or 8-bit R G B, each row packed as
// PNG packs it (several grey pixels to a byte, the first in the high bits); optionally Adam7
// interlaced.
struct PngLayout {
    enum class Colour { Grey, Rgb };
    Colour Channels = Colour::Rgb;
    int BitDepth = 8;
    bool Interlaced = false;
};

// Encodes width × height pixels in `layout`, rows from the top, as the bytes of a PNG file
// through libspng; the caller decides where they go. Throws PictureError when libspng cannot
// encode them (a layout PNG does not have, or too few bytes for the picture).
std::vector<std::uint8_t> EncodePng(int width, int height, const PngLayout& layout,
                                    std::span<const std::uint8_t> rows);

// EncodePng of 8-bit R G B.
std::vector<std::uint8_t> EncodePngRgb(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace velmira::picture

#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace velmira::picture {

// Encodes width × height pixels of 8-bit R G B, row by row from the top, as the bytes of a PNG
// file through libspng; the caller decides where they go. Throws PictureError when libspng
// cannot encode them.
std::vector<std::uint8_t> EncodePngRgb(int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace velmira::picture

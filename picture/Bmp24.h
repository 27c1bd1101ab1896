#pragma once

#include <cstdint>
#include <vector>

#include "picture/PictureError.h"

namespace velmira::picture {

// The uncompressed 24-bit BMP that the decoder reads: 14-byte file header, 40-byte information
// header, rows bottom-up, B G R per pixel, each row padded with zeros to a multiple of 4 bytes.

// A file of width × height pixels with its headers and every pixel byte 0. Throws
// PictureError for an empty picture or one too large for the format's 32-bit sizes.
std::vector<std::uint8_t> NewBmp24(int width, int height);
// The length of that file, headers included.
std::uint64_t Bmp24Bytes(int width, int height);
// The first byte of picture row y (0 at the top) within such a file.
std::uint8_t* Bmp24Row(std::vector<std::uint8_t>& bmp, int height, int y);
// One non-premultiplied pixel composited on white, written as B G R.
void PutOverWhite(std::uint8_t* bgr, int red, int green, int blue, int alpha);

}  // namespace velmira::picture

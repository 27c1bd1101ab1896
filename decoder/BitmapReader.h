#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoder/DecodeContext.h"

namespace velmira::decoder {

// Reads the 24-bit BMP file at `path` in one go and binarizes it into PixelMask: the pixel
// rows are taken from offset 54, bottom row first, and a pixel is dark when its blue byte is
// below 128. A missing, unreadable or short file (one that lacks more than the last row's padding)
// is a File error; a header size of 2^31 or
// more, above 32767, or a picture wider than 10923 pixels is an Overflow.
void ReadBitmap(DecodeContext& context, const std::string& path);

// The same stage for file bytes already in memory.
void ReadBitmapBytes(DecodeContext& context, std::span<const std::uint8_t> fileBytes);

// Raises the Overflow that a BMP of width × height pixels would meet in this stage, if any,
// so that a picture the stage can never read is refused before it is converted.
void RequireReadableSize(long long width, long long height);

}  // namespace velmira::decoder

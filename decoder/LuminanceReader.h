#pragma once

#include <cstdint>
#include <span>

#include "decoder/DecodeContext.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The grey level of every pixel, (x, y) from the top left, 0 black to 255 white.
using LuminanceGrid = Grid2D<std::uint8_t>;

// Converts the pixel rows of the 24-bit BMP whose header ReadBitmap (or ReadBitmapBytes) has
// just parsed into `context` into luminance, (77 R + 150 G + 29 B) / 256, the ITU-R BT.601
// weights in eighths of a 256th. The locator that searches the whole picture needs the grey
// levels: brand colours, reversed symbols and the grey edges of a zoomed picture do not
// survive the designed reader's fixed threshold on blue. `fileBytes` is the whole file; a
// picture the designed reader cannot read is refused with the same Overflow, and bytes
// shorter than the header needs are a File error.
void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance);

}  // namespace velmira::decoder

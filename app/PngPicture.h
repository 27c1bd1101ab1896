#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmira {

// A PNG file decoded by libspng straight into the 24-bit BMP layout of EncodeBmp24, pixel for
// pixel the BMP that Qt's reader and EncodeBmp24 give, at a fraction of the cost. None when
// the bytes are not a PNG that this road takes: 16-bit channels (whose reduction to 8 bits is
// Qt's own), interlaced rows, or a picture Qt's allocation limit would refuse. A PNG that
// does not decode throws PictureError.
std::optional<std::vector<std::uint8_t>> PngToBmp24(std::span<const std::uint8_t> fileBytes);

// The BMP of a picture file's bytes: a PNG through libspng where it can, anything else
// through Qt. Throws PictureError when the picture cannot be loaded.
std::vector<std::uint8_t> PictureBytesToBmp24(std::span<const std::uint8_t> fileBytes);

}  // namespace velmira

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "picture/PictureLoad.h"
#include "picture/PngPicture.h"

namespace velmira::picture {

// A picture as the decoder reads it in the full profile: a picture of greys alone as its
// grey rows (PngToGrey8, EncodeGrey8), which give the levels and the dark pixels its BMP
// would; any other as its BMP.
struct DecoderPicture {
    std::optional<GreyPicture> Grey;
    std::vector<std::uint8_t> Bmp;  // when there are no grey rows
};

// A PNG as DecoderPicture, through libspng alone (PngToGrey8, PngToBmp24); none for a PNG
// left to Qt, or a picture in another format.
std::optional<DecoderPicture> PngToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                                  const AdmitLoad& admit);

}  // namespace velmira::picture

/*
 * Tries PNG bytes as grey rows first, falling back to a BMP made from the same bytes.
 */
#include "picture/DecoderPicture.h"

namespace velmira::picture {

std::optional<DecoderPicture> PngToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                                  const AdmitLoad& admit) {
    DecoderPicture loaded;
    bool colour = false;
    if (auto grey = PngToGrey8(fileBytes, admit, colour)) {
        loaded.Grey = std::move(*grey);
        return loaded;
    }
    // A grey attempt that fails with `colour` still false ends in none, without a second decode.
    if (colour) {
        if (auto bmp = PngToBmp24(fileBytes, admit)) {
            loaded.Bmp = std::move(*bmp);
            return loaded;
        }
    }
    return std::nullopt;
}

}  // namespace velmira::picture

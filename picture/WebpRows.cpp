#include <webp/decode.h>

#include "picture/DecodedRows.h"
#include "picture/RowsLoaders.h"

namespace velmira::picture {

namespace {

bool IsWebp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && bytes[0] == 'R' && bytes[1] == 'I' && bytes[2] == 'F' &&
           bytes[3] == 'F' && bytes[8] == 'W' && bytes[9] == 'E' && bytes[10] == 'B' &&
           bytes[11] == 'P';
}

// R G B A pixels laid over white in place, as R G B: each pixel's three bytes are written at
// or before the four they are read from.
void CompositeInPlace(std::uint8_t* pixels, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* rgba = pixels + 4 * k;
        PutOverWhiteRgb(pixels + 3 * k, rgba[0], rgba[1], rgba[2], rgba[3]);
    }
}

}  // namespace

// A still WebP, lossy or lossless, decoded by libwebp as Qt's reader has it decoded: R G B,
// or with its alpha, which is laid over white. An animation is left to Qt, which reads its
// first frame; so is a file libwebp does not decode, whose failure Qt words as before.
std::unique_ptr<RowsPicture> OpenWebpRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers) {
    if (!IsWebp(fileBytes)) return nullptr;
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(fileBytes.data(), fileBytes.size(), &features) != VP8_STATUS_OK ||
        features.has_animation || features.width < 1 || features.height < 1) {
        return nullptr;
    }
    const int width = features.width;
    const int height = features.height;
    const std::size_t channels = features.has_alpha ? 4 : 3;
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    AdmitRows(width, height, channels * pixels, admit);
    const std::span<std::uint8_t> decoded =
        buffers.Take(PictureBuffers::Slot::Rows, channels * pixels);
    const int stride = static_cast<int>(channels) * width;
    if (features.has_alpha) {
        if (!WebPDecodeRGBAInto(fileBytes.data(), fileBytes.size(), decoded.data(), decoded.size(),
                                stride)) {
            return nullptr;
        }
        CompositeInPlace(decoded.data(), pixels);
    } else if (!WebPDecodeRGBInto(fileBytes.data(), fileBytes.size(), decoded.data(),
                                  decoded.size(), stride)) {
        return nullptr;
    }
    return std::make_unique<DecodedRows>(width, height, decoded.data(),
                                         3 * static_cast<std::size_t>(width),
                                         decoder::PixelFormat::Rgb8);
}

}  // namespace velmira::picture

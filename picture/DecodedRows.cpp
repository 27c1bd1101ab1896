#include "picture/DecodedRows.h"

#include "decoder/ModuleAnalyzeImage.h"
#include "picture/Bmp24.h"

namespace velmira::picture {

void AdmitRows(int width, int height, std::uint64_t loaderBytes, const AdmitLoad& admit) {
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(width, height);
    if (!admit) return;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // The loader's pixels and the grey levels sit where the BMP would; the mask and the
    // sampler's lists come on top, as DecodingBytes counts them.
    const std::uint64_t held = loaderBytes + pixels;
    admit(PictureLoad{width, height, pixels, held + pixels * kDecoderBytesPerPixel, held});
}

void PutOverWhiteRgb(std::uint8_t* rgb, int red, int green, int blue, int alpha) {
    std::uint8_t bgr[3];
    PutOverWhite(bgr, red, green, blue, alpha);
    rgb[0] = bgr[2];
    rgb[1] = bgr[1];
    rgb[2] = bgr[0];
}

void DecodedRows::Decode(decoder::PixelSink& sink) {
    for (int y = 0; y < height_; ++y)
        sink.Row(y, pixels_ + static_cast<std::size_t>(y) * stride_, format_);
}

}  // namespace velmira::picture

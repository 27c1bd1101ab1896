#pragma once

#include <cstddef>
#include <cstdint>

#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureLoad.h"
#include "picture/PictureRows.h"

namespace velmira::picture {

// Refuses a picture of width × height pixels that the decoder can never read, with the
// decoder's own error, and tells `admit` (when set) what reading its rows takes: the
// `loaderBytes` a loader holds for its pixels, beside the decoder's grids. Called once the
// header is read, before the pixels take memory.
void AdmitRows(int width, int height, std::uint64_t loaderBytes, const AdmitLoad& admit);

// One non-premultiplied pixel composited on white exactly as PutOverWhite (Bmp24.h) does for
// the decoder's BMP, written as the R G B of PixelFormat::Rgb8. `rgb` may be where the pixel
// was read from.
void PutOverWhiteRgb(std::uint8_t* rgb, int red, int green, int blue, int alpha);

// A picture decoded whole before the decoder is sized for it: its rows, `stride` bytes
// apart from `pixels`, handed over as they lie.
class DecodedRows final : public RowsPicture {
public:
    DecodedRows(int width, int height, const std::uint8_t* pixels, std::size_t stride,
                decoder::PixelFormat format)
        : width_(width), height_(height), pixels_(pixels), stride_(stride), format_(format) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    void Decode(decoder::PixelSink& sink) override;

private:
    int width_;
    int height_;
    const std::uint8_t* pixels_;
    std::size_t stride_;
    decoder::PixelFormat format_;
};

}  // namespace velmira::picture

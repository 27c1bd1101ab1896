/*
 * Holds a picture as R G B bytes and serialises it as BMP or PNG. Both writers read the same
 * top-down, unpadded buffer and rearrange it into the layout their format wants. Bmp24 builds the
 * whole file itself with PatchLe32, while Png only prepares the rows and leaves the file to
 * picture::EncodePng. Painting clips silently, but reading outside the canvas throws.
 */
#include "tests/support/Canvas.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/BmpBuilder.h"

namespace velmira::testing {

namespace {

// The weights add up to 1000 and the 500 rounds to nearest, so white stays 255 and pure red
// becomes 76.
std::uint8_t Luma(const std::uint8_t* rgb) {
    return static_cast<std::uint8_t>((rgb[0] * 299 + rgb[1] * 587 + rgb[2] * 114 + 500) / 1000);
}

}  // namespace

// The buffer is sized before the body checks the arguments, so max() keeps a negative size from
// turning into a huge unsigned one before the exception is thrown.
Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      rgb_(3 * static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0)) {
    if (width < 0 || height < 0) throw std::invalid_argument("a canvas has no negative size");
    for (std::size_t k = 0; k < rgb_.size(); k += 3) {
        rgb_[k] = fill.R;
        rgb_[k + 1] = fill.G;
        rgb_[k + 2] = fill.B;
    }
}

Rgb Canvas::At(int x, int y) const {
    if (!Contains(x, y)) throw std::out_of_range("pixel outside the canvas");
    const std::uint8_t* p = rgb_.data() + 3 * (static_cast<std::size_t>(y) * width_ + x);
    return {p[0], p[1], p[2]};
}

void Canvas::Set(int x, int y, Rgb colour) {
    if (!Contains(x, y)) return;
    std::uint8_t* p = rgb_.data() + 3 * (static_cast<std::size_t>(y) * width_ + x);
    p[0] = colour.R;
    p[1] = colour.G;
    p[2] = colour.B;
}

std::vector<std::uint8_t> Canvas::Bmp24(RowOrder order) const {
    const bool topDown = order == RowOrder::TopDown;
    // Rounds the row up to a multiple of 4 bytes: 3 pixels take 9 bytes and are stored in 12.
    const std::size_t stride = (static_cast<std::size_t>(width_) * 3 + 3) / 4 * 4;
    const std::size_t dataSize = stride * height_;
    // The zero fill matters: row padding, the compression field and the high bytes of the 16-bit
    // fields are not written again.
    std::vector<std::uint8_t> bytes(54 + dataSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PatchLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    PatchLe32(bytes, 10, 54);
    PatchLe32(bytes, 14, 40);
    PatchLe32(bytes, 18, static_cast<std::uint32_t>(width_));
    // The cast wraps a negative height to two's complement, so -2 is stored as FFFFFFFE in hex.
    PatchLe32(bytes, 22, static_cast<std::uint32_t>(topDown ? -height_ : height_));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    PatchLe32(bytes, 34, static_cast<std::uint32_t>(dataSize));
    // The field counts pixels a metre: 72 / 0.0254 is about 2835.
    PatchLe32(bytes, 38, 2835);  // 72 dots per inch
    PatchLe32(bytes, 42, 2835);
    for (int y = 0; y < height_; ++y) {
        // Bottom-up puts canvas row 0 last: with 3 rows it becomes stored row 2.
        const int storedRow = topDown ? y : height_ - 1 - y;
        std::uint8_t* out = bytes.data() + 54 + stride * storedRow;
        const std::uint8_t* in = rgb_.data() + 3 * static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return bytes;
}

std::vector<std::uint8_t> Canvas::Png(const picture::PngLayout& layout) const {
    // Colour rows are already laid out as the buffer holds them, so they go to the encoder
    // unpacked.
    if (layout.Channels == picture::PngLayout::Colour::Rgb) {
        return picture::EncodePng(width_, height_, layout, rgb_);
    }
    const int bits = layout.BitDepth;
    // Rows are packed to whole bytes: 10 pixels of 1 bit take 2 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width_) * bits + 7) / 8;
    const int levels = (1 << bits) - 1;
    std::vector<std::uint8_t> rows(stride * height_, 0);
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const int grey = Luma(rgb_.data() + 3 * (static_cast<std::size_t>(y) * width_ + x));
            // The nearest of the depth's levels: for 1 bit, light from 128 up.
            const int level = (grey * levels + 127) / 255;
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            // The leftmost pixel takes the highest bits. At 4 bits, x = 3 starts at bit 12, which
            // is byte 1 with a shift of 0. Pixels share bytes, so the value is OR-ed into rows
            // that start as zero; this needs a depth whose pixels do not straddle a byte.
            rows[y * stride + bit / 8] |=
                static_cast<std::uint8_t>(level << (8 - bits - static_cast<int>(bit % 8)));
        }
    }
    return picture::EncodePng(width_, height_, layout, rows);
}

}  // namespace velmira::testing

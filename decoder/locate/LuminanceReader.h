#pragma once

#include <cstdint>
#include <span>

#include "decoder/designed/BitmapReader.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/DarkPixels.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The grey level of every pixel, (x, y) from the top left, 0 black to 255 white.
using LuminanceGrid = Grid2D<std::uint8_t>;

// The grey level of a pixel of red, green and blue, (77 R + 150 G + 29 B) / 256: the
// ITU-R BT.601 weights, which sum to 256, so the sum fits in 16 bits.
constexpr std::uint8_t GreyLevel(std::uint16_t red, std::uint16_t green, std::uint16_t blue) {
    return static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(77 * red + 150 * green + 29 * blue) >> 8);
}

// Converts the pixel rows of the 24-bit BMP whose header ReadBitmap (or ReadBitmapBytes) has
// just parsed into `context` into luminance, (77 R + 150 G + 29 B) / 256, the ITU-R BT.601
// weights in eighths of a 256th. The locator that searches the whole picture needs the grey
// levels: brand colours, reversed symbols and the grey edges of a zoomed picture do not
// survive the designed reader's fixed threshold on blue. `fileBytes` is the whole file; a
// picture the designed reader cannot read is refused with the same Overflow, and bytes
// shorter than the header needs are a File error.
void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance);

// The darkest and the lightest pixel of each block of kBlock × kBlock pixels of a picture.
struct BlockExtremes {
    static constexpr int kBlockShift = 5;
    static constexpr int kBlock = 1 << kBlockShift;

    Grid2D<std::uint8_t> Lows;
    Grid2D<std::uint8_t> Highs;

    // Every block darkest 255 and lightest 0, for a picture of width × height pixels.
    void Reset(long long width, long long height);
    // Folds picture row y, `width` grey levels, into its blocks.
    void FoldRow(long long y, const std::uint8_t* row, long long width);
};

// ReadLuminance, and each row folded into `blocks` while it is at hand.
void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance, BlockExtremes& blocks);

// The forms in which a loader hands a picture's rows to the full profile's reading, each as
// its file stores them once decoded, so that no picture is converted before it is read.
enum class PixelFormat {
    Grey8,  // one grey level a pixel, 0 black to 255 white; dark below 128
    Rgb8,   // red, green and blue a pixel; grey by GreyLevel, dark where blue is below 128,
            // as the bitmap reader takes a pixel of a 24-bit BMP
    Bits1,  // eight pixels a byte, the first in the most significant bit; 1 light, 0 dark
};

// Where a loader writes the rows of a picture the decoder has been sized for: each row's grey
// levels, its dark pixels packed for the box locators, and the blocks of grey levels, in one
// pass while the row is in the cache. Rows come in any order, each once; a picture whose
// loader gives fewer rows than its height is refused, so no grid is read where nothing was
// written.
class PixelSink {
public:
    PixelSink(DarkPixels& dark, LuminanceGrid& luminance, BlockExtremes& blocks)
        : dark_(dark), luminance_(luminance), blocks_(blocks) {}

    long long Width() const { return luminance_.Width(); }
    long long Height() const { return luminance_.Height(); }
    // Row y (0 at the top): Width() pixels in `format` from `pixels`.
    void Row(long long y, const std::uint8_t* pixels, PixelFormat format);
    long long RowsGiven() const { return rowsGiven_; }

private:
    DarkPixels& dark_;
    LuminanceGrid& luminance_;
    BlockExtremes& blocks_;
    long long rowsGiven_ = 0;
};

// Sizes the grey levels, their blocks and the packed dark pixels for a picture of width ×
// height pixels and sets the picture's size in `context`, for a PixelSink to fill; the box
// locators' mask is made from the dark pixels when one needs it (DarkPixels::MakeMask). A
// size the bitmap reader could not read is refused with the same Overflow; an empty one is an
// EmptyArray error.
void BeginPixelRows(DecodeContext& context, long long width, long long height,
                    LuminanceGrid& luminance, BlockExtremes& blocks, DarkPixels& dark);

// 8-bit grey rows handed over as they are: `pixels` the top row's first grey level, each row
// `stride` bytes after the one above it (`width` levels of it read), 0 black to 255 white.
struct LuminanceRows {
    const std::uint8_t* Pixels = nullptr;
    long long Width = 0;
    long long Height = 0;
    long long Stride = 0;
};

// Reads grey rows through a PixelSink, as BeginPixelRows sizes it: a pixel is dark when its
// level is below 128, as the bitmap reader takes a grey pixel's blue byte. No pixels or a
// stride shorter than a row are an EmptyArray error.
void ReadLuminanceRows(DecodeContext& context, const LuminanceRows& rows, LuminanceGrid& luminance,
                       BlockExtremes& blocks, DarkPixels& dark);

// ReadLuminance with its blocks, made row by row in ReadBitmap's own pass, for a read that
// will need both the designed mask and the grey levels.
class LuminanceAlongside : public StoredRowReader {
public:
    LuminanceAlongside(LuminanceGrid& luminance, BlockExtremes& blocks)
        : luminance_(luminance), blocks_(blocks) {}
    bool Begin(const DecodeContext& context) override;
    void Row(long long y, const std::uint8_t* bgr) override;

private:
    LuminanceGrid& luminance_;
    BlockExtremes& blocks_;
};

}  // namespace velmira::decoder

#include "decoder/locate/LuminanceReader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "decoder/designed/BitmapReader.h"
#include "decoder/support/BmpRows.h"
#include "decoder/support/VectorClones.h"

namespace velmira::decoder {

namespace {

constexpr std::size_t kHeaderBytes = 54;

// One row of B G R pixels into grey levels; in AVX2 the three interleaved channels load as
// vectors.
VELMIRA_VECTOR_CLONES
void GreyRow(const std::uint8_t* bgr, std::uint8_t* row, long long width) {
    for (long long x = 0; x < width; ++x)
        row[x] = GreyLevel(bgr[3 * x + 2], bgr[3 * x + 1], bgr[3 * x]);
}

// Folds one row of `width` pixels into the darkest and lightest level of each of its blocks.
// Whole blocks are taken 32 pixels at a time, which vectorizes.
VELMIRA_VECTOR_CLONES
void BlockRowLevels(const std::uint8_t* row, long long width, std::uint8_t* lows,
                    std::uint8_t* highs) {
    static_assert(BlockExtremes::kBlock == 32);
    const long long whole = width >> BlockExtremes::kBlockShift;
    for (long long b = 0; b < whole; ++b) {
        const std::uint8_t* pixels = row + (b << BlockExtremes::kBlockShift);
        std::uint8_t lo = lows[b];
        std::uint8_t hi = highs[b];
        for (int k = 0; k < BlockExtremes::kBlock; ++k) {
            lo = std::min(lo, pixels[k]);
            hi = std::max(hi, pixels[k]);
        }
        lows[b] = lo;
        highs[b] = hi;
    }
    if ((whole << BlockExtremes::kBlockShift) == width) return;
    std::uint8_t lo = lows[whole];
    std::uint8_t hi = highs[whole];
    for (long long x = whole << BlockExtremes::kBlockShift; x < width; ++x) {
        lo = std::min(lo, row[x]);
        hi = std::max(hi, row[x]);
    }
    lows[whole] = lo;
    highs[whole] = hi;
}

// One row of grey levels copied, and its dark pixels packed: dark below 128.
VELMIRA_VECTOR_CLONES
void GreyDarkRow(const std::uint8_t* grey, std::uint8_t* row, std::uint8_t* dark, long long width) {
    std::memcpy(row, grey, static_cast<std::size_t>(width));
    const long long whole = width / 8;
    for (long long k = 0; k < whole; ++k) {
        std::uint8_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits = static_cast<std::uint8_t>(bits | (grey[8 * k + b] < 128 ? 0x80 >> b : 0));
        dark[k] = bits;
    }
    if (const long long rest = width % 8; rest != 0) {
        std::uint8_t bits = 0;
        for (long long b = 0; b < rest; ++b)
            bits = static_cast<std::uint8_t>(bits | (grey[8 * whole + b] < 128 ? 0x80 >> b : 0));
        dark[whole] = bits;
    }
}

// One row of R G B pixels into grey levels, and the dark pixels of its blue bytes below 128.
VELMIRA_VECTOR_CLONES
void RgbDarkRow(const std::uint8_t* rgb, std::uint8_t* row, std::uint8_t* dark, long long width) {
    for (long long x = 0; x < width; ++x)
        row[x] = GreyLevel(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
    const long long bytes = (width + 7) / 8;
    for (long long k = 0; k < bytes; ++k) {
        std::uint8_t bits = 0;
        const long long end = std::min(width, 8 * k + 8);
        for (long long x = 8 * k; x < end; ++x)
            bits =
                static_cast<std::uint8_t>(bits | (rgb[3 * x + 2] < 128 ? 0x80 >> (x - 8 * k) : 0));
        dark[k] = bits;
    }
}

// The eight grey levels (0 or 255) of each byte of a two-level row, first pixel first.
struct BitLevels {
    std::uint8_t Levels[256][8];
};
constexpr BitLevels MakeBitLevels() {
    BitLevels t{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            t.Levels[byte][bit] = (byte >> (7 - bit)) & 1 ? 255 : 0;
    }
    return t;
}
constexpr BitLevels kBitLevels = MakeBitLevels();

// One row of packed bits (1 light) into grey levels 0 and 255, and its dark pixels: the bits
// turned over, those past the width cleared.
void BitsDarkRow(const std::uint8_t* bits, std::uint8_t* row, std::uint8_t* dark, long long width) {
    const long long whole = width / 8;
    for (long long k = 0; k < whole; ++k) {
        std::memcpy(row + 8 * k, kBitLevels.Levels[bits[k]], 8);
        dark[k] = static_cast<std::uint8_t>(~bits[k]);
    }
    if (const long long rest = width % 8; rest != 0) {
        std::memcpy(row + 8 * whole, kBitLevels.Levels[bits[whole]],
                    static_cast<std::size_t>(rest));
        dark[whole] = static_cast<std::uint8_t>(~bits[whole] & (0xFF00 >> rest));
    }
}

// The checks and rows of ReadLuminance; each row's grey levels go to `eachRow` while they
// are in the cache.
template <typename EachRow>
void ReadRows(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
              LuminanceGrid& luminance, EachRow eachRow) {
    const long long width = context.ImageWidth.Value();
    const long long height = context.ImageHeight.Value();
    RequireReadableSize(width, height);
    const long long stride = context.RowStride.Value();
    // As in the designed reader, the last stored row may lack its padding.
    const long long needed =
        static_cast<long long>(kHeaderBytes) + stride * (height - 1) + 3 * width;
    if (width < 1 || height < 1 || static_cast<long long>(fileBytes.size()) < needed) {
        throw DecodeError(DecodeErrorKind::File, "the bitmap holds %1 bytes, its header needs %2",
                          {std::to_string(fileBytes.size()), std::to_string(needed)});
    }
    const BmpRows stored(fileBytes.data() + kHeaderBytes, fileBytes.size() - kHeaderBytes,
                         static_cast<std::int32_t>(stride), static_cast<std::int32_t>(height));
    luminance.ResetForOverwrite(width, height);
    for (long long j = 0; j < height; ++j) {
        const std::uint8_t* bgr = stored.Row(static_cast<std::int32_t>(j)).data();
        std::uint8_t* row = luminance.Row(height - 1 - j).data();
        GreyRow(bgr, row, width);
        eachRow(height - 1 - j, row, width);
    }
}

}  // namespace

void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance) {
    ReadRows(context, fileBytes, luminance, [](long long, const std::uint8_t*, long long) {});
}

void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance, BlockExtremes& blocks) {
    ReadRows(context, fileBytes, luminance,
             [&](long long y, const std::uint8_t* row, long long width) {
                 // The picture is bottom-up: its last row comes first and sizes the blocks.
                 if (y == luminance.Height() - 1) blocks.Reset(width, luminance.Height());
                 blocks.FoldRow(y, row, width);
             });
}

void ReadLuminanceRows(DecodeContext& context, const LuminanceRows& rows, LuminanceGrid& luminance,
                       BlockExtremes& blocks, DarkPixels& dark) {
    const long long width = rows.Width;
    const long long height = rows.Height;
    RequireReadableSize(width, height);
    if (width < 1 || height < 1 || rows.Pixels == nullptr || rows.Stride < width) {
        detail::ThrowEmptyDimension(rows.Stride < width ? rows.Stride : width, height);
    }
    BeginPixelRows(context, width, height, luminance, blocks, dark);
    PixelSink sink(dark, luminance, blocks);
    for (long long y = 0; y < height; ++y)
        sink.Row(y, rows.Pixels + y * rows.Stride, PixelFormat::Grey8);
}

void BeginPixelRows(DecodeContext& context, long long width, long long height,
                    LuminanceGrid& luminance, BlockExtremes& blocks, DarkPixels& dark) {
    RequireReadableSize(width, height);
    if (width < 1 || height < 1) detail::ThrowEmptyDimension(width, height);
    context.HeaderWidth = Int32(static_cast<std::int32_t>(width));
    context.HeaderHeight = Int32(static_cast<std::int32_t>(height));
    context.ImageWidth = Int16(static_cast<std::int16_t>(width));
    context.ImageHeight = Int16(static_cast<std::int16_t>(height));
    luminance.ResetForOverwrite(width, height);
    blocks.Reset(width, height);
    dark.Reset(width, height);
}

void PixelSink::Row(long long y, const std::uint8_t* pixels, PixelFormat format) {
    const long long width = Width();
    if (y < 0 || y >= Height()) {
        throw DecodeError(DecodeErrorKind::File, "row %1 lies outside a picture of %2 rows",
                          {std::to_string(y), std::to_string(Height())});
    }
    std::uint8_t* row = luminance_.Row(y).data();
    std::uint8_t* dark = dark_.Row(y);
    switch (format) {
        case PixelFormat::Grey8:
            GreyDarkRow(pixels, row, dark, width);
            break;
        case PixelFormat::Rgb8:
            RgbDarkRow(pixels, row, dark, width);
            break;
        case PixelFormat::Bits1:
            BitsDarkRow(pixels, row, dark, width);
            break;
    }
    dark_.NoteRow(y);
    blocks_.FoldRow(y, row, width);
    ++rowsGiven_;
}

bool LuminanceAlongside::Begin(const DecodeContext& context) {
    const long long width = context.ImageWidth.Value();
    const long long height = context.ImageHeight.Value();
    luminance_.ResetForOverwrite(width, height);
    blocks_.Reset(width, height);
    return true;
}

void LuminanceAlongside::Row(long long y, const std::uint8_t* bgr) {
    std::uint8_t* row = luminance_.Row(y).data();
    GreyRow(bgr, row, luminance_.Width());
    blocks_.FoldRow(y, row, luminance_.Width());
}

void BlockExtremes::Reset(long long width, long long height) {
    const long long wide = (width + kBlock - 1) / kBlock;
    const long long tall = (height + kBlock - 1) / kBlock;
    Lows.Reset(wide, tall, 255);
    Highs.Reset(wide, tall, 0);
}

void BlockExtremes::FoldRow(long long y, const std::uint8_t* row, long long width) {
    BlockRowLevels(row, width, Lows.Row(y >> kBlockShift).data(),
                   Highs.Row(y >> kBlockShift).data());
}

}  // namespace velmira::decoder

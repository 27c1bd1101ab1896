#include "picture/PngPicture.h"

#include <spng.h>

#include <cstring>
#include <memory>
#include <string>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/Bmp24.h"

namespace velmira::picture {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// The 8 pixels of one byte of a 1-bit grey row (most significant bit first, 1 light) as 24
// bytes of B G R.
struct OneBitPixels {
    std::uint8_t Bgr[256][24];
};
constexpr OneBitPixels MakeOneBitPixels() {
    OneBitPixels t{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            const std::uint8_t v = (byte >> (7 - bit)) & 1 ? 255 : 0;
            t.Bgr[byte][3 * bit] = t.Bgr[byte][3 * bit + 1] = t.Bgr[byte][3 * bit + 2] = v;
        }
    }
    return t;
}
constexpr OneBitPixels kOneBitPixels = MakeOneBitPixels();

[[noreturn]] void Fail(int rc) {
    throw PictureError("cannot load the picture: %1", {spng_strerror(rc)});
}

// Inflates every row, pass by pass for an interlaced PNG, into one line that is thrown away.
void RequireWholeImage(spng_ctx* ctx) {
    std::size_t size = 0;
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx, &ihdr)) Fail(rc);
    if (const int rc = spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size)) Fail(rc);
    if (const int rc = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE))
        Fail(rc);
    std::vector<std::uint8_t> line(size / ihdr.height);
    for (;;) {
        const int rc = spng_decode_row(ctx, line.data(), line.size());
        if (rc == SPNG_EOI) return;
        if (rc != 0) Fail(rc);
    }
}

// The layout of the rows a PNG is decoded to.
enum class RowLayout { OneBit, Grey, Rgb, Rgba, GreyPalette };

// Whether every colour of the PNG's palette is a grey once composited on white, as the BMP
// road composites each pixel, tRNS applied; `levels` then holds the grey of each index.
bool GreyPalette(spng_ctx* ctx, const spng_ihdr& ihdr, std::uint8_t (&levels)[256]) {
    if (ihdr.color_type != SPNG_COLOR_TYPE_INDEXED) return false;
    spng_plte plte{};
    if (spng_get_plte(ctx, &plte) != 0) return false;
    spng_trns trns{};
    const std::uint32_t alphas = spng_get_trns(ctx, &trns) == 0 ? trns.n_type3_entries : 0;
    for (std::uint32_t k = 0; k < plte.n_entries && k < 256; ++k) {
        const spng_plte_entry& e = plte.entries[k];
        std::uint8_t bgr[3];
        PutOverWhite(bgr, e.red, e.green, e.blue, k < alphas ? trns.type3_alpha[k] : 255);
        if (bgr[0] != bgr[1] || bgr[1] != bgr[2]) return false;
        levels[k] = bgr[0];
    }
    return true;
}

// What became of a PNG.
enum class PngRoad { LeftToQt, Colour, Decoded };

// `greysOnly`: only a PNG of greys is decoded, a palette of greys handed over as its indices
// (GreyPalette, `levels` the grey of each); one of colours is left undecoded as Colour.
template <typename Start, typename Each>
PngRoad DecodePng(std::span<const std::uint8_t> fileBytes, const AdmitLoad& admit, bool greysOnly,
                  std::uint8_t (&levels)[256], Start start, Each each) {
    if (fileBytes.size() < sizeof kPngSignature ||
        std::memcmp(fileBytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        return PngRoad::LeftToQt;
    }
    // Every chunk's CRC-32 is still checked, which covers the compressed data as well; the
    // Adler-32 of the zlib stream behind it would only check the same bytes a second time.
    const Context ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32), &spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), fileBytes.data(), fileBytes.size()) != 0) {
        return PngRoad::LeftToQt;
    }
    // As libpng does: a damaged critical chunk is an error, a damaged ancillary one is dropped.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    // A file that starts as a PNG and does not decode (truncated, a damaged chunk) is that
    // picture's failure, as it would be Qt's.
    spng_ihdr ihdr{};
    // Interlaced rows arrive pass by pass, not whole: those pictures take Qt's road.
    if (const int rc = spng_get_ihdr(ctx.get(), &ihdr)) Fail(rc);
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(ihdr.width, ihdr.height);
    if (ihdr.bit_depth > 8 || ihdr.interlace_method != 0) {
        std::size_t size = 0;
        if (const int rc = spng_decoded_image_size(ctx.get(), SPNG_FMT_PNG, &size)) Fail(rc);
        // Qt refuses a picture above its allocation limit from the header alone.
        if (size <= kLargestDecodedPng) RequireWholeImage(ctx.get());
        return PngRoad::LeftToQt;
    }
    spng_trns trns{};
    const bool transparency = spng_get_trns(ctx.get(), &trns) == 0;
    // Opaque grey and opaque 8-bit RGB are taken in their own layout; every other form as
    // straight RGBA with tRNS applied, composited on white. No gamma, as Qt reads it.
    const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && !transparency;
    const bool oneBit = grey && ihdr.bit_depth == 1;
    const bool rgb = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && !transparency;
    // One-bit grey, the form of many computer-made symbols, is unpacked here: libspng's own
    // expansion to 8 bits costs more than the inflating.
    const int bmpFormat = oneBit ? SPNG_FMT_PNG
                          : grey ? SPNG_FMT_G8
                          : rgb  ? SPNG_FMT_RGB8
                                 : SPNG_FMT_RGBA8;
    const bool greyPalette = greysOnly && GreyPalette(ctx.get(), ihdr, levels);
    const RowLayout layout = greyPalette ? RowLayout::GreyPalette
                             : oneBit    ? RowLayout::OneBit
                             : grey      ? RowLayout::Grey
                             : rgb       ? RowLayout::Rgb
                                         : RowLayout::Rgba;
    if (greysOnly && !greyPalette && ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE &&
        ihdr.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA) {
        return PngRoad::Colour;
    }
    const int format = greyPalette ? SPNG_FMT_PNG : bmpFormat;
    // The BMP road's decoded size bounds the load, whichever road it takes.
    std::size_t size = 0;
    if (const int rc = spng_decoded_image_size(ctx.get(), bmpFormat, &size)) Fail(rc);
    if (size > kLargestDecodedPng) return PngRoad::LeftToQt;
    std::size_t decoded = size;
    if (greyPalette) {
        if (const int rc = spng_decoded_image_size(ctx.get(), format, &decoded)) Fail(rc);
    }
    const int width = static_cast<int>(ihdr.width);
    const int height = static_cast<int>(ihdr.height);
    if (admit) {
        // What the BMP road takes, which bounds what the grey rows take too.
        const std::uint64_t bmpBytes = Bmp24Bytes(width, height);
        admit(PictureLoad{width, height,
                          static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height),
                          bmpBytes + size / ihdr.height, bmpBytes});
    }
    if (const int rc = spng_decode_image(
            ctx.get(), nullptr, 0, format,
            SPNG_DECODE_PROGRESSIVE | (grey || rgb || greyPalette ? 0 : SPNG_DECODE_TRNS))) {
        Fail(rc);
    }
    start(width, height, ihdr.bit_depth);
    std::vector<std::uint8_t> line(decoded / ihdr.height);
    for (;;) {
        spng_row_info info{};
        if (const int rc = spng_get_row_info(ctx.get(), &info); rc == SPNG_EOI) {
            break;
        } else if (rc != 0) {
            Fail(rc);
        }
        const int rc = spng_decode_row(ctx.get(), line.data(), line.size());
        if (rc != 0 && rc != SPNG_EOI) Fail(rc);
        each(static_cast<int>(info.row_num), line.data(), layout);
        if (rc == SPNG_EOI) break;
    }
    return PngRoad::Decoded;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> PngToBmp24(std::span<const std::uint8_t> fileBytes,
                                                    const AdmitLoad& admit) {
    std::vector<std::uint8_t> bmp;
    int width = 0;
    int height = 0;
    std::uint8_t levels[256] = {};
    const PngRoad road = DecodePng(
        fileBytes, admit, false, levels,
        [&](int w, int h, int) {
            width = w;
            height = h;
            bmp = NewBmp24(width, height);
        },
        [&](int y, const std::uint8_t* pixel, RowLayout layout) {
            std::uint8_t* row = Bmp24Row(bmp, height, y);
            switch (layout) {
                case RowLayout::OneBit: {
                    const int whole = width / 8;
                    for (int k = 0; k < whole; ++k, row += 24)
                        std::memcpy(row, kOneBitPixels.Bgr[pixel[k]], 24);
                    if (const int rest = width % 8; rest != 0) {
                        std::memcpy(row, kOneBitPixels.Bgr[pixel[whole]],
                                    static_cast<std::size_t>(3 * rest));
                    }
                    return;
                }
                case RowLayout::Grey:
                    for (int x = 0; x < width; ++x, row += 3)
                        row[0] = row[1] = row[2] = pixel[x];
                    return;
                case RowLayout::Rgb:
                    for (int x = 0; x < width; ++x, row += 3, pixel += 3) {
                        row[0] = pixel[2];
                        row[1] = pixel[1];
                        row[2] = pixel[0];
                    }
                    return;
                case RowLayout::Rgba:
                case RowLayout::GreyPalette:  // not asked for
                    for (int x = 0; x < width; ++x, row += 3, pixel += 4)
                        PutOverWhite(row, pixel[0], pixel[1], pixel[2], pixel[3]);
                    return;
            }
        });
    if (road != PngRoad::Decoded) return std::nullopt;
    return bmp;
}

std::optional<GreyPicture> PngToGrey8(std::span<const std::uint8_t> fileBytes,
                                      const AdmitLoad& admit, bool& colour) {
    GreyPicture grey;
    int bits = 8;
    std::uint8_t levels[256] = {};
    const PngRoad road = DecodePng(
        fileBytes, admit, true, levels,
        [&](int width, int height, int bitDepth) {
            bits = bitDepth;
            grey.Width = width;
            grey.Height = height;
            grey.Levels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        },
        [&](int y, const std::uint8_t* pixel, RowLayout layout) {
            const int width = grey.Width;
            std::uint8_t* row = grey.Levels.data() + static_cast<std::size_t>(y) * width;
            switch (layout) {
                case RowLayout::GreyPalette: {
                    const int perByte = 8 / bits;
                    const int mask = (1 << bits) - 1;
                    for (int x = 0; x < width; ++x) {
                        const int shift = 8 - bits * (x % perByte + 1);
                        row[x] = levels[(pixel[x / perByte] >> shift) & mask];
                    }
                    return;
                }
                case RowLayout::OneBit:
                    for (int x = 0; x < width; ++x)
                        row[x] = (pixel[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
                    return;
                case RowLayout::Grey:
                    std::memcpy(row, pixel, static_cast<std::size_t>(width));
                    return;
                case RowLayout::Rgb:
                    for (int x = 0; x < width; ++x, pixel += 3)
                        row[x] = decoder::GreyLevel(pixel[0], pixel[1], pixel[2]);
                    return;
                case RowLayout::Rgba:
                    for (int x = 0; x < width; ++x, pixel += 4) {
                        std::uint8_t bgr[3];
                        PutOverWhite(bgr, pixel[0], pixel[1], pixel[2], pixel[3]);
                        row[x] = decoder::GreyLevel(bgr[2], bgr[1], bgr[0]);
                    }
                    return;
            }
        });
    colour = road == PngRoad::Colour;
    if (road != PngRoad::Decoded) return std::nullopt;
    return grey;
}

}  // namespace velmira::picture

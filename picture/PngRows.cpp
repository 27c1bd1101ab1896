// PNG straight into the decoder's rows: libspng reads and checks the chunks before the image
// data (IHDR, PLTE, tRNS and every chunk's CRC), the IDAT chunks are joined and inflated whole
// by libdeflate into the reader's kept buffer, and each row is unfiltered in place and handed
// over in the form the decoder takes it, unpacked by a table where it is not one already.

#include <emmintrin.h>
#include <libdeflate.h>
#include <spng.h>

#include <array>
#include <cstring>
#include <memory>

#include "decoder/ModuleAnalyzeImage.h"
#include "picture/Bmp24.h"
#include "picture/PictureError.h"
#include "picture/PngPicture.h"
#include "picture/RowsLoaders.h"

namespace velmira::picture {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// libspng's words for a failure, so that a damaged file reads as it did through libspng alone.
[[noreturn]] void Fail(int rc) {
    throw PictureError("cannot load the picture: %1", {spng_strerror(rc)});
}

std::uint32_t BigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// The image data of a PNG: its IDAT chunks, in order, each one's CRC checked.
struct ImageData {
    std::span<const std::uint8_t> First;  // the only chunk, or the first of several
    std::uint64_t Bytes = 0;              // all of them together
    std::size_t Chunks = 0;
    // The file ends inside the last IDAT chunk, whose bytes up to there are taken: the stream
    // may be whole without the rest, as libspng, which stops at the last row, read it.
    bool CutShort = false;
};

// Walks the chunks after the signature up to the end of the IDAT run. libspng has read and
// checked every chunk before the first IDAT; the run's end is the end of the image data, as
// libspng reads it too (what follows is not needed for the pixels).
ImageData FindImageData(std::span<const std::uint8_t> file) {
    ImageData data;
    std::size_t at = sizeof kPngSignature;
    for (;;) {
        if (file.size() - at < 8) {
            if (data.Chunks > 0) return data;
            Fail(SPNG_IO_EOF);
        }
        const std::uint32_t length = BigEndian32(file.data() + at);
        const bool idat = std::memcmp(file.data() + at + 4, "IDAT", 4) == 0;
        if (length > 0x7FFF'FFFFu) Fail(SPNG_ECHUNK_SIZE);
        if (!idat && data.Chunks > 0) return data;
        if (!idat && std::memcmp(file.data() + at + 4, "IEND", 4) == 0) Fail(SPNG_EIDAT_TOO_SHORT);
        if (file.size() - at - 8 < std::uint64_t{length} + 4) {
            if (!idat) Fail(SPNG_IO_EOF);
            // What the file holds of a cut IDAT, its CRC unread, as libspng reads as far as
            // the rows need.
            const std::size_t held = std::min<std::size_t>(length, file.size() - at - 8);
            if (data.Chunks == 0) data.First = {file.data() + at + 8, held};
            data.Bytes += held;
            ++data.Chunks;
            data.CutShort = true;
            return data;
        }
        if (idat) {
            const std::uint8_t* typeAndData = file.data() + at + 4;
            const std::uint32_t crc = libdeflate_crc32(0, typeAndData, length + 4u);
            if (crc != BigEndian32(typeAndData + 4 + length)) Fail(SPNG_ECHUNK_CRC);
            if (data.Chunks == 0) data.First = {typeAndData + 4, length};
            data.Bytes += length;
            ++data.Chunks;
        }
        at += std::size_t{12} + length;
    }
}

// The IDAT chunks' data as one span: the only chunk where it is, several joined in `joined`.
std::span<const std::uint8_t> JoinImageData(std::span<const std::uint8_t> file,
                                            const ImageData& data, std::span<std::uint8_t> joined) {
    if (data.Chunks == 1) return data.First;
    std::size_t at = static_cast<std::size_t>(data.First.data() - file.data()) - 8;
    std::size_t filled = 0;
    for (std::size_t k = 0; k < data.Chunks; ++k) {
        // The last may be cut by the file's end.
        const std::size_t length =
            std::min<std::size_t>(BigEndian32(file.data() + at), file.size() - at - 8);
        std::memcpy(joined.data() + filled, file.data() + at + 8, length);
        filled += length;
        at += std::size_t{12} + length;
    }
    return joined.first(filled);
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// One decompressor a thread, made once: it holds only tables, rebuilt for every block.
libdeflate_decompressor& Decompressor() {
    thread_local const std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
        libdeflate_alloc_decompressor());
    if (!decompressor) throw std::bad_alloc();
    return *decompressor;
}

// Inflates the zlib stream `zlib` into exactly `out`: a stream that gives more or fewer bytes
// than the header's rows take is damaged. The Adler-32 behind the stream is not checked: the
// chunks' CRC-32s have covered the same bytes. `cutShort`: the file ended inside the last IDAT
// chunk, so that a stream that fails has met the file's end.
void Inflate(std::span<const std::uint8_t> zlib, std::span<std::uint8_t> out, bool cutShort) {
    if (zlib.size() < 2) Fail(SPNG_EIDAT_TOO_SHORT);
    const unsigned cmf = zlib[0];
    const unsigned flg = zlib[1];
    // Deflate, a window of at most 32 KiB, a header check that holds, no preset dictionary.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 0x20) != 0)
        Fail(SPNG_EZLIB);
    const libdeflate_result result = libdeflate_deflate_decompress(
        &Decompressor(), zlib.data() + 2, zlib.size() - 2, out.data(), out.size(), nullptr);
    if (result == LIBDEFLATE_SUCCESS) return;
    // A stream that needed the bytes the file lacks.
    if (cutShort) Fail(SPNG_IO_EOF);
    Fail(result == LIBDEFLATE_SHORT_OUTPUT ? SPNG_EIDAT_TOO_SHORT : SPNG_EIDAT_STREAM);
}

// The Paeth filter's predictor (ISO/IEC 15948, 9.4): of the pixels left, above and above
// left, the nearest to left + above - above left, in that order of preference. Without
// branches, which noisy rows would mispredict.
inline int Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int nearer = pa <= pb ? a : b;
    const int nearest = pa <= pb ? pa : pb;
    return nearest <= pc ? nearer : c;
}

// The Paeth filter undone for pixels of 4 bytes (R G B A), their channels side by side in
// 16-bit lanes: the same predictor as Paeth(), a pixel at a time. Pixels of 3 bytes stay with
// Paeth(): their loads and stores of 3 bytes cost more than the lanes save.
template <std::size_t Bpp>
void PaethPixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t bytes) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_set1_epi16(0xFF);
    const auto load = [&](const std::uint8_t* p) {
        std::int32_t v = 0;
        std::memcpy(&v, p, Bpp);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
    };
    const auto absolute = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    __m128i a = zero;  // left
    __m128i c = zero;  // above left
    for (std::size_t x = 0; x + Bpp <= bytes; x += Bpp) {
        const __m128i b = load(prior + x);
        const __m128i fromB = _mm_sub_epi16(b, c);
        const __m128i fromA = _mm_sub_epi16(a, c);
        const __m128i pa = absolute(fromB);
        const __m128i pb = absolute(fromA);
        const __m128i pc = absolute(_mm_add_epi16(fromB, fromA));
        const __m128i bNearer = _mm_cmpgt_epi16(pa, pb);
        const __m128i nearer =
            _mm_or_si128(_mm_and_si128(bNearer, b), _mm_andnot_si128(bNearer, a));
        const __m128i cNearest = _mm_cmpgt_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i predicted =
            _mm_or_si128(_mm_and_si128(cNearest, c), _mm_andnot_si128(cNearest, nearer));
        a = _mm_and_si128(_mm_add_epi16(load(row + x), predicted), low);
        c = b;
        const std::int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(a, a));
        std::memcpy(row + x, &v, Bpp);
    }
}

// Undoes one row's filter in place: `row` its `bytes` bytes after the filter type, `prior` the
// row above once unfiltered (none for the top row, which is filtered against zeros), `Bpp` the
// bytes of a whole pixel, at least 1; each of its channels runs on its own.
template <std::size_t Bpp>
void UnfilterRow(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior,
                 std::size_t bytes) {
    const auto at = [](int v) { return static_cast<std::uint8_t>(v); };
    const std::size_t first = std::min(Bpp, bytes);
    switch (filter) {
        case 0:
            return;
        case 1:
            for (std::size_t x = Bpp; x < bytes; ++x)
                row[x] = at(row[x] + row[x - Bpp]);
            return;
        case 2:
            if (!prior) return;
            for (std::size_t x = 0; x < bytes; ++x)
                row[x] = at(row[x] + prior[x]);
            return;
        case 3:
            if (!prior) {
                for (std::size_t x = Bpp; x < bytes; ++x)
                    row[x] = at(row[x] + (row[x - Bpp] >> 1));
                return;
            }
            for (std::size_t x = 0; x < first; ++x)
                row[x] = at(row[x] + (prior[x] >> 1));
            for (std::size_t x = Bpp; x < bytes; ++x)
                row[x] = at(row[x] + ((row[x - Bpp] + prior[x]) >> 1));
            return;
        case 4:
            // With the row above all zeros the predictor is the pixel to the left: Sub.
            if (!prior) return UnfilterRow<Bpp>(1, row, nullptr, bytes);
            if constexpr (Bpp == 4) {
                return PaethPixels<Bpp>(row, prior, bytes);
            } else {
                for (std::size_t x = 0; x < first; ++x)
                    row[x] = at(row[x] + prior[x]);
                for (std::size_t x = Bpp; x < bytes; ++x)
                    row[x] = at(row[x] + Paeth(row[x - Bpp], prior[x], prior[x - Bpp]));
                return;
            }
        default:
            Fail(SPNG_EFILTER);
    }
}

// A pixel of at most 8 bits a sample takes 1 to 4 bytes.
void Unfilter(std::uint8_t filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t bytes,
              std::size_t bpp) {
    switch (bpp) {
        case 1:
            return UnfilterRow<1>(filter, row, prior, bytes);
        case 2:
            return UnfilterRow<2>(filter, row, prior, bytes);
        case 3:
            return UnfilterRow<3>(filter, row, prior, bytes);
        default:
            return UnfilterRow<4>(filter, row, prior, bytes);
    }
}

// Whether every pixel of a row of R G B A is opaque.
bool Opaque(const std::uint8_t* rgba, int width) {
    std::uint8_t all = 255;
    for (int x = 0; x < width; ++x)
        all &= rgba[4 * x + 3];
    return all == 255;
}

// A row of R G B A as R G B.
void DropAlpha(const std::uint8_t* rgba, std::uint8_t* rgb, int width) {
    for (int x = 0; x < width; ++x) {
        rgb[3 * x] = rgba[4 * x];
        rgb[3 * x + 1] = rgba[4 * x + 1];
        rgb[3 * x + 2] = rgba[4 * x + 2];
    }
}

// How a PNG's unfiltered rows reach the decoder.
enum class RowForm {
    Grey8,          // 8-bit grey as it is
    Rgb8,           // 8-bit R G B as it is
    Bits1,          // two levels, 1 light, as they are
    Bits1Inverted,  // two levels, 0 light: each byte inverted
    GreyLevels,     // samples of up to 8 bits (grey or palette indices) to a grey level by table
    Colours,        // samples of up to 8 bits (palette indices) to R G B by table
    KeyedRgb,       // 8-bit R G B, the tRNS colour laid over white
    GreyAlpha,      // 8-bit grey and alpha laid over white, to grey
    Rgba,           // 8-bit R G B A laid over white, to R G B
};

// The grey level the decoder reads of a pixel laid over white, as the grey road takes it.
std::uint8_t GreyOverWhite(int red, int green, int blue, int alpha) {
    std::uint8_t bgr[3];
    PutOverWhite(bgr, red, green, blue, alpha);
    return decoder::GreyLevel(bgr[2], bgr[1], bgr[0]);
}

class PngRows final : public RowsPicture {
public:
    struct Layout {
        int Width = 0;
        int Height = 0;
        int Depth = 8;          // bits a sample
        std::size_t Bpp = 1;    // bytes of a whole pixel, at least 1
        std::size_t Bytes = 0;  // bytes of a row, its filter type apart
        RowForm Form = RowForm::Grey8;
    };

    // What the forms that convert a row look their pixels up in.
    struct Tables {
        std::array<std::uint8_t, 256> Levels{};       // GreyLevels: the grey of each sample
        std::array<std::uint8_t, 3 * 256> Colours{};  // Colours: the R G B of each index
        std::array<std::uint16_t, 3> Key{};           // KeyedRgb: the colour of tRNS
    };

    PngRows(const Layout& layout, const Tables& tables, std::span<std::uint8_t> inflated,
            std::span<std::uint8_t> rows)
        : layout_(layout), tables_(tables), inflated_(inflated), rows_(rows) {}

    int Width() const override { return layout_.Width; }
    int Height() const override { return layout_.Height; }

    void Decode(decoder::PixelSink& sink) override {
        const std::size_t stride = layout_.Bytes + 1;
        if (layout_.Form == RowForm::GreyLevels && layout_.Depth < 8) MakeByteLevels();
        for (int y = 0; y < layout_.Height; ++y) {
            std::uint8_t* row = inflated_.data() + static_cast<std::size_t>(y) * stride + 1;
            // A read again (the retry without correction) finds its rows unfiltered already.
            if (y >= unfiltered_) {
                Unfilter(row[-1], row, y == 0 ? nullptr : row - stride, layout_.Bytes, layout_.Bpp);
                unfiltered_ = y + 1;
            }
            Hand(sink, y, row);
        }
    }

private:
    // The grey levels of the samples of each byte, first sample first, for samples of fewer
    // than 8 bits.
    void MakeByteLevels() {
        if (byteLevelsMade_) return;
        const int depth = layout_.Depth;
        const int perByte = 8 / depth;
        const int mask = (1 << depth) - 1;
        for (int byte = 0; byte < 256; ++byte) {
            for (int k = 0; k < perByte; ++k)
                byteLevels_[byte][k] = tables_.Levels[(byte >> (8 - depth * (k + 1))) & mask];
        }
        byteLevelsMade_ = true;
    }

    int Sample(const std::uint8_t* row, int x) const {
        const int depth = layout_.Depth;
        if (depth == 8) return row[x];
        const int perByte = 8 / depth;
        return (row[x / perByte] >> (8 - depth * (x % perByte + 1))) & ((1 << depth) - 1);
    }

    void Hand(decoder::PixelSink& sink, int y, const std::uint8_t* row) {
        const int width = layout_.Width;
        std::uint8_t* out = rows_.data();
        switch (layout_.Form) {
            case RowForm::Grey8:
                return sink.Row(y, row, decoder::PixelFormat::Grey8);
            case RowForm::Rgb8:
                return sink.Row(y, row, decoder::PixelFormat::Rgb8);
            case RowForm::Bits1:
                return sink.Row(y, row, decoder::PixelFormat::Bits1);
            case RowForm::Bits1Inverted:
                for (std::size_t k = 0; k < layout_.Bytes; ++k)
                    out[k] = static_cast<std::uint8_t>(~row[k]);
                return sink.Row(y, out, decoder::PixelFormat::Bits1);
            case RowForm::GreyLevels: {
                if (layout_.Depth == 8) {
                    for (int x = 0; x < width; ++x)
                        out[x] = tables_.Levels[row[x]];
                    return sink.Row(y, out, decoder::PixelFormat::Grey8);
                }
                const int perByte = 8 / layout_.Depth;
                const int whole = width / perByte;
                for (int k = 0; k < whole; ++k)
                    std::memcpy(out + k * perByte, byteLevels_[row[k]],
                                static_cast<std::size_t>(perByte));
                if (const int rest = width - whole * perByte; rest > 0)
                    std::memcpy(out + whole * perByte, byteLevels_[row[whole]],
                                static_cast<std::size_t>(rest));
                return sink.Row(y, out, decoder::PixelFormat::Grey8);
            }
            case RowForm::Colours:
                for (int x = 0; x < width; ++x)
                    std::memcpy(out + 3 * x,
                                &tables_.Colours[3 * static_cast<std::size_t>(Sample(row, x))], 3);
                return sink.Row(y, out, decoder::PixelFormat::Rgb8);
            case RowForm::KeyedRgb:
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 3 * x;
                    const bool clear =
                        p[0] == tables_.Key[0] && p[1] == tables_.Key[1] && p[2] == tables_.Key[2];
                    std::uint8_t bgr[3];
                    PutOverWhite(bgr, p[0], p[1], p[2], clear ? 0 : 255);
                    out[3 * x] = bgr[2];
                    out[3 * x + 1] = bgr[1];
                    out[3 * x + 2] = bgr[0];
                }
                return sink.Row(y, out, decoder::PixelFormat::Rgb8);
            case RowForm::GreyAlpha:
                for (int x = 0; x < width; ++x) {
                    const int grey = row[2 * x];
                    out[x] = GreyOverWhite(grey, grey, grey, row[2 * x + 1]);
                }
                return sink.Row(y, out, decoder::PixelFormat::Grey8);
            case RowForm::Rgba:
                // Most rows of a screenshot are opaque, whose pixels keep their colour over
                // white: their alpha dropped in a loop that vectorizes.
                if (Opaque(row, width)) {
                    DropAlpha(row, out, width);
                    return sink.Row(y, out, decoder::PixelFormat::Rgb8);
                }
                for (int x = 0; x < width; ++x) {
                    const std::uint8_t* p = row + 4 * x;
                    std::uint8_t bgr[3];
                    PutOverWhite(bgr, p[0], p[1], p[2], p[3]);
                    out[3 * x] = bgr[2];
                    out[3 * x + 1] = bgr[1];
                    out[3 * x + 2] = bgr[0];
                }
                return sink.Row(y, out, decoder::PixelFormat::Rgb8);
        }
    }

    Layout layout_;
    Tables tables_;
    std::span<std::uint8_t> inflated_;
    std::span<std::uint8_t> rows_;
    int unfiltered_ = 0;
    bool byteLevelsMade_ = false;
    std::uint8_t byteLevels_[256][8] = {};
};

// A grey sample of `depth` bits as the 8-bit level libspng and Qt expand it to.
int ScaledGrey(int sample, int depth) {
    return sample * 255 / ((1 << depth) - 1);
}

// Two levels, black and white: a row of them is the decoder's packed bits as it is, or
// inverted.
RowForm TwoLevelForm(const std::array<std::uint8_t, 256>& levels) {
    if (levels[0] == 0 && levels[1] == 255) return RowForm::Bits1;
    if (levels[0] == 255 && levels[1] == 0) return RowForm::Bits1Inverted;
    return RowForm::GreyLevels;
}

}  // namespace

std::unique_ptr<RowsPicture> OpenPngRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers) {
    if (fileBytes.size() < sizeof kPngSignature ||
        std::memcmp(fileBytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        return nullptr;
    }
    const Context ctx(spng_ctx_new(0), &spng_ctx_free);
    if (!ctx || spng_set_png_buffer(ctx.get(), fileBytes.data(), fileBytes.size()) != 0)
        return nullptr;
    // As libpng does: a damaged critical chunk is an error, a damaged ancillary one is dropped.
    spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_ihdr ihdr{};
    if (const int rc = spng_get_ihdr(ctx.get(), &ihdr)) Fail(rc);
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(ihdr.width, ihdr.height);
    // 16-bit samples, whose reduction to 8 bits is Qt's own, and interlaced rows, which arrive
    // pass by pass, stay on the BMP road, which checks them whole before Qt reads them.
    if (ihdr.bit_depth > 8 || ihdr.interlace_method != 0) return nullptr;

    spng_trns trns{};
    const bool hasTrns = spng_get_trns(ctx.get(), &trns) == 0;
    spng_plte plte{};
    const bool indexed = ihdr.color_type == SPNG_COLOR_TYPE_INDEXED;
    if (indexed) {
        if (const int rc = spng_get_plte(ctx.get(), &plte)) Fail(rc);
    }

    PngRows::Layout layout;
    layout.Width = static_cast<int>(ihdr.width);
    layout.Height = static_cast<int>(ihdr.height);
    layout.Depth = ihdr.bit_depth;
    const int channels = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                         : ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                         : ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                                                                              : 1;
    const std::uint64_t width = ihdr.width;
    const std::uint64_t height = ihdr.height;
    const std::uint64_t pixels = width * height;
    layout.Bytes = static_cast<std::size_t>((width * channels * ihdr.bit_depth + 7) / 8);
    layout.Bpp = std::max<std::size_t>(1, static_cast<std::size_t>(channels * ihdr.bit_depth / 8));
    // The BMP road leaves a picture to Qt, which refuses it, where its decoded rows would pass
    // Qt's allocation limit: opaque grey and RGB in their own layout, the rest as RGBA.
    const bool opaqueGrey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && !hasTrns;
    const bool opaqueRgb = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && !hasTrns;
    const std::uint64_t bmpRoadBytes = opaqueGrey && ihdr.bit_depth == 1 ? layout.Bytes * height
                                       : opaqueGrey                      ? pixels
                                       : opaqueRgb                       ? 3 * pixels
                                                                         : 4 * pixels;
    if (bmpRoadBytes > kLargestDecodedPng) return nullptr;

    const ImageData data = FindImageData(fileBytes);
    const std::uint64_t inflatedBytes = (layout.Bytes + 1) * height;
    const std::uint64_t joinedBytes = data.Chunks > 1 ? data.Bytes : 0;
    const std::uint64_t rowBytes = 3 * width;
    if (admit) {
        // The inflated rows, the IDAT data joined, one row of converted pixels and the decoder's
        // grey levels beside its grids.
        const std::uint64_t held = inflatedBytes + joinedBytes + rowBytes + pixels;
        admit(PictureLoad{layout.Width, layout.Height, pixels, held, held});
    }

    // An all-opaque tRNS lays nothing over white: the colours stay as they are.
    PngRows::Tables tables;
    switch (ihdr.color_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE: {
            for (int s = 0; s < (1 << ihdr.bit_depth); ++s) {
                const int level = ScaledGrey(s, ihdr.bit_depth);
                const bool clear = hasTrns && trns.gray == s;
                tables.Levels[static_cast<std::size_t>(s)] =
                    clear ? GreyOverWhite(level, level, level, 0)
                          : static_cast<std::uint8_t>(level);
            }
            layout.Form = !hasTrns && ihdr.bit_depth == 8 ? RowForm::Grey8
                          : ihdr.bit_depth == 1           ? TwoLevelForm(tables.Levels)
                                                          : RowForm::GreyLevels;
            break;
        }
        case SPNG_COLOR_TYPE_INDEXED: {
            const std::uint32_t alphas = hasTrns ? trns.n_type3_entries : 0;
            bool greys = true;
            for (std::uint32_t k = 0; k < plte.n_entries && k < 256; ++k) {
                const spng_plte_entry& e = plte.entries[k];
                std::uint8_t bgr[3];
                PutOverWhite(bgr, e.red, e.green, e.blue, k < alphas ? trns.type3_alpha[k] : 255);
                tables.Colours[3 * k] = bgr[2];
                tables.Colours[3 * k + 1] = bgr[1];
                tables.Colours[3 * k + 2] = bgr[0];
                tables.Levels[k] = bgr[0];
                greys = greys && bgr[0] == bgr[1] && bgr[1] == bgr[2];
            }
            layout.Form = !greys                ? RowForm::Colours
                          : ihdr.bit_depth == 1 ? TwoLevelForm(tables.Levels)
                                                : RowForm::GreyLevels;
            break;
        }
        case SPNG_COLOR_TYPE_TRUECOLOR:
            layout.Form = hasTrns ? RowForm::KeyedRgb : RowForm::Rgb8;
            tables.Key = {trns.red, trns.green, trns.blue};
            break;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            layout.Form = RowForm::GreyAlpha;
            break;
        default:
            layout.Form = RowForm::Rgba;
            break;
    }

    const std::span<std::uint8_t> inflated =
        buffers.Take(PictureBuffers::Slot::Inflated, static_cast<std::size_t>(inflatedBytes));
    Inflate(JoinImageData(
                fileBytes, data,
                buffers.Take(PictureBuffers::Slot::Scratch, static_cast<std::size_t>(joinedBytes))),
            inflated, data.CutShort);
    return std::make_unique<PngRows>(
        layout, tables, inflated,
        buffers.Take(PictureBuffers::Slot::Rows, static_cast<std::size_t>(rowBytes)));
}

}  // namespace velmira::picture

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "decoder/ModuleAnalyzeImage.h"
#include "picture/DecodedRows.h"
#include "picture/RowsLoaders.h"

namespace velmira::picture {

namespace {

std::uint32_t Le(std::span<const std::uint8_t> bytes, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int k = width - 1; k >= 0; --k)
        v = v << 8 | bytes[at + static_cast<std::size_t>(k)];
    return v;
}

// The forms read here, behind a Windows information header, bottom-up or top-down, without
// compression: 24-bit B G R rows, and 1-, 4- and 8-bit indexes into a palette.
struct BmpLayout {
    int Width = 0;
    int Height = 0;
    int Bits = 24;
    bool TopDown = false;
    std::size_t DataOffset = 0;
    std::size_t Stride = 0;
    // R G B of each index as Qt's reader colours it: an index past the palette's entries is
    // the transparent colour Qt's conversion gives it, white once laid over white.
    std::array<std::uint8_t, 3 * 256> Palette{};
    bool GreyPalette = true;
    // The file holds every row, the last row's padding apart; a BMP that ends before its
    // rows do is Qt's to refuse in its own words, as it was.
    bool Complete = false;
};

std::optional<BmpLayout> ReadLayout(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kColoursUsedAt = 46;
    if (bytes.size() < kColoursUsedAt + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t infoSize = Le(bytes, 14, 4);
    const std::uint32_t bits = Le(bytes, 28, 2);
    const std::uint32_t coloursUsed = Le(bytes, kColoursUsedAt, 4);
    constexpr std::uint32_t kRgb = 0;
    if ((infoSize != 40 && infoSize != 108 && infoSize != 124) || Le(bytes, 26, 2) != 1 ||
        Le(bytes, 30, 4) != kRgb) {
        return std::nullopt;
    }
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (!(bits == 24 && coloursUsed == 0) && !(indexed && coloursUsed <= (1u << bits))) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(Le(bytes, 18, 4));
    const std::int64_t height = static_cast<std::int32_t>(Le(bytes, 22, 4));
    if (width < 1 || height == 0 || height == std::int64_t{INT32_MIN}) return std::nullopt;
    BmpLayout bmp;
    bmp.Width = width;
    bmp.Height = static_cast<int>(std::abs(height));
    bmp.Bits = static_cast<int>(bits);
    bmp.TopDown = height < 0;
    bmp.DataOffset = Le(bytes, 10, 4);
    const std::uint64_t rowBits = static_cast<std::uint64_t>(bmp.Width) * bits;
    bmp.Stride = static_cast<std::size_t>((rowBits + 31) / 32 * 4);
    const std::uint64_t needed =
        std::uint64_t{bmp.DataOffset} +
        std::uint64_t{bmp.Stride} * static_cast<std::uint64_t>(bmp.Height - 1) + (rowBits + 7) / 8;
    // The palette, B G R and a byte unused an entry, between the headers and the rows.
    const std::size_t entries = indexed ? (coloursUsed ? coloursUsed : 1u << bits) : 0;
    const std::size_t paletteEnd = kFileHeader + infoSize + 4 * entries;
    bmp.Complete = bmp.DataOffset >= paletteEnd && bytes.size() >= needed;
    if (!bmp.Complete) return bmp;
    bmp.Palette.fill(255);
    for (std::size_t k = 0; k < entries; ++k) {
        const std::uint8_t* bgr = bytes.data() + kFileHeader + infoSize + 4 * k;
        bmp.Palette[3 * k] = bgr[2];
        bmp.Palette[3 * k + 1] = bgr[1];
        bmp.Palette[3 * k + 2] = bgr[0];
        bmp.GreyPalette = bmp.GreyPalette && bgr[0] == bgr[1] && bgr[1] == bgr[2];
    }
    return bmp;
}

class BmpRows final : public RowsPicture {
public:
    BmpRows(std::span<const std::uint8_t> bytes, const BmpLayout& bmp, std::span<std::uint8_t> row)
        : bytes_(bytes), bmp_(bmp), row_(row) {}

    int Width() const override { return bmp_.Width; }
    int Height() const override { return bmp_.Height; }
    void Decode(decoder::PixelSink& sink) override {
        if (bmp_.Bits == 24) {
            DecodeBgr(sink);
        } else if (bmp_.GreyPalette) {
            DecodeIndexes<1>(sink, decoder::PixelFormat::Grey8);
        } else {
            DecodeIndexes<3>(sink, decoder::PixelFormat::Rgb8);
        }
    }

private:
    const std::uint8_t* StoredRow(int y) const {
        const int stored = bmp_.TopDown ? y : bmp_.Height - 1 - y;
        return bytes_.data() + bmp_.DataOffset + static_cast<std::size_t>(stored) * bmp_.Stride;
    }

    void DecodeBgr(decoder::PixelSink& sink) {
        const auto width = static_cast<std::size_t>(bmp_.Width);
        for (int y = 0; y < bmp_.Height; ++y) {
            const std::uint8_t* bgr = StoredRow(y);
            std::uint8_t* rgb = row_.data();
            for (std::size_t x = 0; x < width; ++x, bgr += 3, rgb += 3) {
                rgb[0] = bgr[2];
                rgb[1] = bgr[1];
                rgb[2] = bgr[0];
            }
            sink.Row(y, row_.data(), decoder::PixelFormat::Rgb8);
        }
    }

    // Indexes of Bits bits, the first pixel in a byte's most significant bits, each looked
    // up in the palette as `Channels` bytes: the grey level of a palette of greys, or R G B.
    template <int Channels>
    void DecodeIndexes(decoder::PixelSink& sink, decoder::PixelFormat format) {
        const auto width = static_cast<std::size_t>(bmp_.Width);
        const int bits = bmp_.Bits;
        const int perByte = 8 / bits;
        const unsigned mask = (1u << bits) - 1;
        for (int y = 0; y < bmp_.Height; ++y) {
            const std::uint8_t* stored = StoredRow(y);
            std::uint8_t* out = row_.data();
            for (std::size_t x = 0; x < width; ++x, out += Channels) {
                const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
                const unsigned index = stored[x / perByte] >> shift & mask;
                const std::uint8_t* rgb = &bmp_.Palette[3 * index];
                for (int c = 0; c < Channels; ++c)
                    out[c] = rgb[c];
            }
            sink.Row(y, row_.data(), format);
        }
    }

    std::span<const std::uint8_t> bytes_;
    BmpLayout bmp_;
    std::span<std::uint8_t> row_;
};

}  // namespace

std::unique_ptr<RowsPicture> OpenBmpRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers) {
    const std::optional<BmpLayout> bmp = ReadLayout(fileBytes);
    if (!bmp) return nullptr;
    // As on Qt's road, a size the decoder never reads is refused before the file's length is
    // looked at.
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(bmp->Width, bmp->Height);
    if (!bmp->Complete) return nullptr;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(bmp->Width);
    AdmitRows(bmp->Width, bmp->Height, rowBytes, admit);
    return std::make_unique<BmpRows>(fileBytes, *bmp,
                                     buffers.Take(PictureBuffers::Slot::Rows, rowBytes));
}

}  // namespace velmira::picture

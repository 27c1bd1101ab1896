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

// The one form read here: 24-bit B G R rows without compression or palette, bottom-up or
// top-down, behind a Windows information header.
struct Bmp24Layout {
    int Width = 0;
    int Height = 0;
    bool TopDown = false;
    std::size_t DataOffset = 0;
    std::size_t Stride = 0;
    // The file holds every row, the last row's padding apart; a BMP that ends before its
    // rows do is Qt's to refuse in its own words, as it was.
    bool Complete = false;
};

std::optional<Bmp24Layout> ReadLayout(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kFileHeader = 14;
    constexpr std::size_t kColoursUsedAt = 46;
    if (bytes.size() < kColoursUsedAt + 4 || bytes[0] != 'B' || bytes[1] != 'M') {
        return std::nullopt;
    }
    const std::uint32_t infoSize = Le(bytes, 14, 4);
    constexpr std::uint32_t kRgb = 0;
    if ((infoSize != 40 && infoSize != 108 && infoSize != 124) || Le(bytes, 26, 2) != 1 ||
        Le(bytes, 28, 2) != 24 || Le(bytes, 30, 4) != kRgb || Le(bytes, kColoursUsedAt, 4) != 0) {
        return std::nullopt;
    }
    const auto width = static_cast<std::int32_t>(Le(bytes, 18, 4));
    const std::int64_t height = static_cast<std::int32_t>(Le(bytes, 22, 4));
    if (width < 1 || height == 0 || height == std::int64_t{INT32_MIN}) return std::nullopt;
    Bmp24Layout bmp;
    bmp.Width = width;
    bmp.Height = static_cast<int>(std::abs(height));
    bmp.TopDown = height < 0;
    bmp.DataOffset = Le(bytes, 10, 4);
    bmp.Stride = (static_cast<std::size_t>(bmp.Width) * 3 + 3) / 4 * 4;
    const std::uint64_t needed =
        std::uint64_t{bmp.DataOffset} +
        std::uint64_t{bmp.Stride} * static_cast<std::uint64_t>(bmp.Height - 1) +
        3 * static_cast<std::uint64_t>(bmp.Width);
    bmp.Complete = bmp.DataOffset >= kFileHeader + infoSize && bytes.size() >= needed;
    return bmp;
}

class BmpRows final : public RowsPicture {
public:
    BmpRows(std::span<const std::uint8_t> bytes, const Bmp24Layout& bmp,
            std::span<std::uint8_t> row)
        : bytes_(bytes), bmp_(bmp), row_(row) {}

    int Width() const override { return bmp_.Width; }
    int Height() const override { return bmp_.Height; }
    void Decode(decoder::PixelSink& sink) override {
        const auto width = static_cast<std::size_t>(bmp_.Width);
        for (int y = 0; y < bmp_.Height; ++y) {
            const int stored = bmp_.TopDown ? y : bmp_.Height - 1 - y;
            const std::uint8_t* bgr =
                bytes_.data() + bmp_.DataOffset + static_cast<std::size_t>(stored) * bmp_.Stride;
            std::uint8_t* rgb = row_.data();
            for (std::size_t x = 0; x < width; ++x, bgr += 3, rgb += 3) {
                rgb[0] = bgr[2];
                rgb[1] = bgr[1];
                rgb[2] = bgr[0];
            }
            sink.Row(y, row_.data(), decoder::PixelFormat::Rgb8);
        }
    }

private:
    std::span<const std::uint8_t> bytes_;
    Bmp24Layout bmp_;
    std::span<std::uint8_t> row_;
};

}  // namespace

std::unique_ptr<RowsPicture> OpenBmpRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers) {
    const std::optional<Bmp24Layout> bmp = ReadLayout(fileBytes);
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

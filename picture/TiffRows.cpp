#include <array>
#include <optional>
#include <string>

#include "picture/DecodedRows.h"
#include "picture/PictureError.h"
#include "picture/RowsLoaders.h"
#include "picture/TiffPictures.h"

namespace velmira::picture {

namespace {

// The plain forms of a TIFF read here, strip by strip: 1-bit and 8-bit greys, 8-bit palettes
// and 8-bit R G B, uncompressed or compressed by any of libtiff's lossless codecs.
enum class TiffForm { Bits, Grey, Palette, Rgb };

struct TiffLayout {
    TiffForm Form = TiffForm::Grey;
    bool WhiteIsZero = false;                     // PHOTOMETRIC_MINISWHITE
    std::array<std::uint8_t, 3 * 256> Palette{};  // R G B of each index
    int Width = 0;
    int Height = 0;
};

template <typename T>
T Tag(TIFF* file, ttag_t tag, T fallback) {
    T value = fallback;
    return TIFFGetFieldDefaulted(file, tag, &value) == 1 ? value : fallback;
}

std::optional<TiffLayout> ReadLayout(TIFF* file) {
    std::uint32_t width = 0, height = 0;
    if (TIFFGetField(file, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(file, TIFFTAG_IMAGELENGTH, &height) != 1 || width < 1 || height < 1 ||
        width > 0x7fffffff || height > 0x7fffffff || TIFFIsTiled(file)) {
        return std::nullopt;
    }
    const auto bits = Tag<std::uint16_t>(file, TIFFTAG_BITSPERSAMPLE, 1);
    const auto samples = Tag<std::uint16_t>(file, TIFFTAG_SAMPLESPERPIXEL, 1);
    const auto format = Tag<std::uint16_t>(file, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_UINT);
    const auto orientation = Tag<std::uint16_t>(file, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    const auto planar = Tag<std::uint16_t>(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::uint16_t photometric = 0;
    if (TIFFGetField(file, TIFFTAG_PHOTOMETRIC, &photometric) != 1) return std::nullopt;
    // Compressions whose rows libtiff gives exactly; JPEG's and the others are Qt's.
    switch (Tag<std::uint16_t>(file, TIFFTAG_COMPRESSION, COMPRESSION_NONE)) {
        case COMPRESSION_NONE:
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_PACKBITS:
        case COMPRESSION_CCITTRLE:
        case COMPRESSION_CCITTFAX3:
        case COMPRESSION_CCITTFAX4:
            break;
        default:
            return std::nullopt;
    }
    if (format != SAMPLEFORMAT_UINT || orientation != ORIENTATION_TOPLEFT ||
        planar != PLANARCONFIG_CONTIG) {
        return std::nullopt;
    }
    TiffLayout tiff;
    tiff.Width = static_cast<int>(width);
    tiff.Height = static_cast<int>(height);
    const bool grey =
        photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
    tiff.WhiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
    if (grey && samples == 1 && bits == 1) {
        tiff.Form = TiffForm::Bits;
    } else if (grey && samples == 1 && bits == 8) {
        tiff.Form = TiffForm::Grey;
    } else if (photometric == PHOTOMETRIC_RGB && samples == 3 && bits == 8) {
        tiff.Form = TiffForm::Rgb;
    } else if (photometric == PHOTOMETRIC_PALETTE && samples == 1 && bits == 8) {
        tiff.Form = TiffForm::Palette;
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (TIFFGetField(file, TIFFTAG_COLORMAP, &red, &green, &blue) != 1) return std::nullopt;
        // 16-bit entries to their high 8 bits, as Qt's reader takes them.
        for (std::size_t k = 0; k < 256; ++k) {
            tiff.Palette[3 * k] = static_cast<std::uint8_t>(red[k] >> 8);
            tiff.Palette[3 * k + 1] = static_cast<std::uint8_t>(green[k] >> 8);
            tiff.Palette[3 * k + 2] = static_cast<std::uint8_t>(blue[k] >> 8);
        }
    } else {
        return std::nullopt;
    }
    return tiff;
}

class TiffRows final : public RowsPicture {
public:
    TiffRows(std::unique_ptr<TiffReading> reading, const TiffLayout& tiff,
             std::span<std::uint8_t> line, std::span<std::uint8_t> row)
        : reading_(std::move(reading)), tiff_(tiff), line_(line), row_(row) {}

    int Width() const override { return tiff_.Width; }
    int Height() const override { return tiff_.Height; }
    void Decode(decoder::PixelSink& sink) override {
        const auto width = static_cast<std::size_t>(tiff_.Width);
        for (int y = 0; y < tiff_.Height; ++y) {
            if (TIFFReadScanline(reading_->File(), line_.data(), static_cast<std::uint32_t>(y),
                                 0) != 1) {
                throw PictureError("cannot load the picture: %1", {reading_->LastError()});
            }
            const std::uint8_t* in = line_.data();
            switch (tiff_.Form) {
                case TiffForm::Bits:
                    // 1 is white in the decoder's packed bits, as in a TIFF of black is zero.
                    if (tiff_.WhiteIsZero) Invert((width + 7) / 8);
                    sink.Row(y, in, decoder::PixelFormat::Bits1);
                    break;
                case TiffForm::Grey:
                    if (tiff_.WhiteIsZero) Invert(width);
                    sink.Row(y, in, decoder::PixelFormat::Grey8);
                    break;
                case TiffForm::Palette:
                    for (std::size_t x = 0; x < width; ++x) {
                        const std::uint8_t* rgb = &tiff_.Palette[3 * std::size_t{in[x]}];
                        row_[3 * x] = rgb[0];
                        row_[3 * x + 1] = rgb[1];
                        row_[3 * x + 2] = rgb[2];
                    }
                    sink.Row(y, row_.data(), decoder::PixelFormat::Rgb8);
                    break;
                case TiffForm::Rgb:
                    sink.Row(y, in, decoder::PixelFormat::Rgb8);
                    break;
            }
        }
    }

private:
    void Invert(std::size_t bytes) {
        for (std::size_t k = 0; k < bytes; ++k)
            line_[k] = static_cast<std::uint8_t>(~line_[k]);
    }

    std::unique_ptr<TiffReading> reading_;
    TiffLayout tiff_;
    std::span<std::uint8_t> line_;
    std::span<std::uint8_t> row_;
};

}  // namespace

// A TIFF of one page in one of the plain forms above, read row by row; any other form (tiles,
// 16 bits, alpha, CMYK, YCbCr, JPEG compression, a turned orientation) is left to Qt. A file
// of several pages has been counted and given to Qt before this.
std::unique_ptr<RowsPicture> OpenTiffRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers) {
    if (!IsTiff(fileBytes)) return nullptr;
    auto reading = std::make_unique<TiffReading>(fileBytes);
    if (!reading->File()) return nullptr;
    const std::optional<TiffLayout> tiff = ReadLayout(reading->File());
    if (!tiff) return nullptr;
    const tmsize_t lineBytes = TIFFScanlineSize(reading->File());
    const auto width = static_cast<std::size_t>(tiff->Width);
    const std::size_t least = tiff->Form == TiffForm::Bits  ? (width + 7) / 8
                              : tiff->Form == TiffForm::Rgb ? 3 * width
                                                            : width;
    if (lineBytes < static_cast<tmsize_t>(least)) return nullptr;
    const std::size_t rowBytes = tiff->Form == TiffForm::Palette ? 3 * width : 0;
    AdmitRows(tiff->Width, tiff->Height, static_cast<std::uint64_t>(lineBytes) + rowBytes, admit);
    const std::span<std::uint8_t> line =
        buffers.Take(PictureBuffers::Slot::Scratch, static_cast<std::size_t>(lineBytes));
    const std::span<std::uint8_t> row = buffers.Take(PictureBuffers::Slot::Rows, rowBytes);
    return std::make_unique<TiffRows>(std::move(reading), *tiff, line, row);
}

}  // namespace velmira::picture

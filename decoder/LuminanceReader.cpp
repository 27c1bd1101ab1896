/*
 * Turns the stored blue-green-red rows of a bitmap into a grey grid with the top row first. The
 * dimensions and stride come from the context, so the header must be parsed into it beforehand.
 * They are checked against the byte count before the grid is reset and any pixel is read.
 */
#include "decoder/LuminanceReader.h"

#include <string>

#include "decoder/BitmapReader.h"
#include "decoder/support/BmpRows.h"

namespace velmira::decoder {

namespace {

constexpr std::size_t kHeaderBytes = 54;

// BT.601 luma weights scaled to 256: 0.299, 0.587, 0.114.
constexpr unsigned kRedWeight = 77;
constexpr unsigned kGreenWeight = 150;
constexpr unsigned kBlueWeight = 29;

}  // namespace

void ReadLuminance(const DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                   LuminanceGrid& luminance) {
    const long long width = context.ImageWidth.Value();
    const long long height = context.ImageHeight.Value();
    RequireReadableSize(width, height);
    const long long stride = context.RowStride.Value();
    // As in the designed reader, the last stored row may lack its padding.
    const long long needed =
        static_cast<long long>(kHeaderBytes) + stride * (height - 1) + 3 * width;
    // A picture 3 wide and 2 high with stride 12 needs 54 + 12 + 9 = 75 bytes, the last row
    // counting without padding.
    if (width < 1 || height < 1 || static_cast<long long>(fileBytes.size()) < needed) {
        throw DecodeError(DecodeErrorKind::File,
                          "the bitmap holds " + std::to_string(fileBytes.size()) +
                              " bytes, its header needs " + std::to_string(needed));
    }
    const BmpRows stored(fileBytes.data() + kHeaderBytes, fileBytes.size() - kHeaderBytes,
                         static_cast<std::int32_t>(stride), static_cast<std::int32_t>(height));
    luminance.ResetForOverwrite(width, height);
    for (long long j = 0; j < height; ++j) {
        const std::uint8_t* bgr = stored.Row(static_cast<std::int32_t>(j)).data();
        // Stored row 0 is the bottom of the picture, so it lands in the last grid row.
        const std::span<std::uint8_t> row = luminance.Row(height - 1 - j);
        for (long long x = 0; x < width; ++x) {
            const unsigned b = bgr[3 * x];
            const unsigned g = bgr[3 * x + 1];
            const unsigned r = bgr[3 * x + 2];
            // The weights sum to 256, so white gives 255 * 256 >> 8 = 255 and the result always
            // fits a byte; the shift rounds down.
            row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(
                (kRedWeight * r + kGreenWeight * g + kBlueWeight * b) >> 8);
        }
    }
}

}  // namespace velmira::decoder

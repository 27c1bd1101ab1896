/*
 * Recognises picture formats by their leading bytes, and counts a file's pictures by handing all
 * its bytes to the GIF or TIFF counter.
 */
#include "picture/PictureSignature.h"

#include <algorithm>
#include <string_view>

#include "picture/GifPictures.h"
#include "picture/TiffPictures.h"

namespace velmira::picture {

namespace {

// The length test comes first, so a head too short gives false and is not read past its end.
bool StartsWith(std::span<const std::uint8_t> head, std::size_t at, std::string_view bytes) {
    return head.size() >= at + bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// "BM" alone begins many a text; a BMP also has one of the known information header sizes
// (OS/2 1.x, Windows 3.x, the two Adobe forms, OS/2 2.x, Windows 4.x and 5.x) at byte 14.
bool IsBmp(std::span<const std::uint8_t> head) {
    if (!StartsWith(head, 0, "BM") || head.size() < 18) return false;
    // Little-endian: bytes 28 00 00 00 in hex give 40. The top byte is made unsigned before its
    // shift, since 24 places could reach an int's sign bit.
    const std::uint32_t infoSize =
        head[14] | head[15] << 8 | head[16] << 16 | static_cast<std::uint32_t>(head[17]) << 24;
    constexpr std::uint32_t kInfoSizes[] = {12, 40, 52, 56, 64, 108, 124};
    return std::ranges::find(kInfoSizes, infoSize) != std::end(kInfoSizes);
}

}  // namespace

// The sv suffix keeps the zero byte in the TIFF marks: "MM\0*" stays four bytes, where a plain
// literal would end at "MM". Bytes 4 to 7 of a RIFF file hold its length, so they are not
// compared.
bool HasPictureSignature(std::span<const std::uint8_t> head) {
    using namespace std::string_view_literals;
    return IsBmp(head) || StartsWith(head, 0, "\x89PNG\r\n\x1a\n"sv) ||
           StartsWith(head, 0, "\xFF\xD8\xFF"sv) || StartsWith(head, 0, "GIF87a"sv) ||
           StartsWith(head, 0, "GIF89a"sv) ||
           (StartsWith(head, 0, "RIFF"sv) && StartsWith(head, 8, "WEBP"sv)) ||
           StartsWith(head, 0, "II*\0"sv) || StartsWith(head, 0, "MM\0*"sv);
}

bool MayHoldSeveralPictures(std::span<const std::uint8_t> head) {
    using namespace std::string_view_literals;
    return StartsWith(head, 0, "GIF89a"sv) || StartsWith(head, 0, "II*\0"sv) ||
           StartsWith(head, 0, "MM\0*"sv);
}

int CountPictures(std::span<const std::uint8_t> fileBytes) {
    int count = 1;
    if (IsGif(fileBytes)) {
        count = CountGifFrames(fileBytes);
    } else if (IsTiff(fileBytes)) {
        count = CountTiffPages(fileBytes);
    }
    // A counter's result of 0 or less becomes 1.
    return std::max(1, count);
}

}  // namespace velmira::picture

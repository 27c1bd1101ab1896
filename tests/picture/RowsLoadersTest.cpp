// The full profile's loaders for GIF, WebP, TIFF and BMP hand the decoder exactly the rows
// that Qt's readers and the BMP or grey levels made of them gave it before, for pictures
// written by PIL and ImageMagick; what they do not read they leave to Qt, and the files of
// several pictures are counted without Qt.

#include "picture/PictureRows.h"
#include "tests/support/RowsReading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/designed/BitmapReader.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/DarkPixels.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureError.h"
#include "picture/PictureSignature.h"
#include "picture/QtPicture.h"

namespace velmira::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kPictures = VELMIRA_FORMAT_PICTURES;

std::optional<Bytes> PictureFile(const std::string& name) {
    std::ifstream file(kPictures + "/" + name, std::ios::binary);
    if (!file) return std::nullopt;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

#define REQUIRE_PICTURE(bytes, name)                        \
    const std::optional<Bytes> bytes = PictureFile(name);   \
    if (!bytes)                                             \
    GTEST_SKIP() << "no " << (name)                         \
                 << ": the pictures need python3 with PIL " \
                    "and segno, and ImageMagick"

// What the decoder holds once it has read a picture: its grey levels and the box locators'
// mask, made from the packed dark pixels where it read rows.
struct DecoderRead {
    decoder::LuminanceGrid Levels;
    decoder::Grid2D<std::int16_t> Mask;
};

DecoderRead ReadRows(RowsPicture& picture) {
    testing::RowsGiven given = testing::ReadRowsOf(picture);
    return {std::move(given.Levels), std::move(given.Mask)};
}

// The same, from what Qt's reader and the grey levels or the BMP made of it gave the decoder.
DecoderRead ReadQtRoad(const Bytes& bytes) {
    const DecoderPicture loaded = PictureBytesToDecoderPicture(bytes);
    decoder::DecodeContext context;
    decoder::LuminanceGrid levels;
    decoder::BlockExtremes blocks;
    if (loaded.Grey) {
        decoder::DarkPixels dark;
        decoder::ReadLuminanceRows(context,
                                   {loaded.Grey->Levels.data(), loaded.Grey->Width,
                                    loaded.Grey->Height, loaded.Grey->Width},
                                   levels, blocks, dark);
        dark.MakeMask(context.PixelMask);
    } else {
        decoder::ReadBitmapBytes(context, loaded.Bmp);
        decoder::ReadLuminance(context, loaded.Bmp, levels, blocks);
    }
    return {std::move(levels), std::move(context.PixelMask)};
}

// The first pixel at which two grids differ, as "(x, y): a against b"; empty when none does.
template <typename T>
std::string FirstDifference(const decoder::Grid2D<T>& a, const decoder::Grid2D<T>& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
    for (long long y = 0; y < a.Height(); ++y) {
        const auto rowA = a.Row(y);
        const auto rowB = b.Row(y);
        const auto [at, other] = std::mismatch(rowA.begin(), rowA.end(), rowB.begin());
        if (at != rowA.end()) {
            return "(" + std::to_string(at - rowA.begin()) + ", " + std::to_string(y) +
                   "): " + std::to_string(*at) + " against " + std::to_string(*other);
        }
    }
    return "";
}

std::unique_ptr<RowsPicture> Open(const Bytes& bytes, PictureBuffers& buffers,
                                  const AdmitLoad& admit = {}) {
    return OpenRowsPicture(bytes, admit, buffers);
}

TEST(RowsLoadersTest, EachFormGivesTheRowsOfQtsRoad) {
    const char* const pictures[] = {
        // GIF: a global colour table, interlaced rows, greys alone, a transparent index, the
        // frame's own colour table, a frame inside a larger picture with and without one.
        "plain.gif", "interlaced.gif", "grey.gif", "transparent.gif", "local-table.gif",
        "inside.gif", "inside-transparent.gif",
        // WebP: lossless and lossy (both roads decode with libwebp), with alpha, greys alone.
        "lossless.webp", "lossy.webp", "lossless-alpha.webp", "lossy-alpha.webp",
        "grey-lossless.webp",
        // TIFF: 8-bit greys uncompressed and by LZW, deflate and PackBits, white is zero, R G B
        // in one strip and in many, a palette, 1 bit a pixel plain and by CCITT Group 4.
        "grey.tif", "grey-lzw.tif", "grey-deflate.tif", "grey-packbits.tif", "white-is-zero.tif",
        "rgb.tif", "rgb-lzw.tif", "rgb-strips.tif", "palette.tif", "bits.tif", "bits-group4.tif",
        // BMP: 24 bits, bottom-up, top-down, a width whose rows are padded; palettes of 8,
        // 4 and 1 bits, of greys, and one shorter than its indexes.
        "bottom-up.bmp", "top-down.bmp", "odd-width.bmp", "palette.bmp", "grey.bmp", "bits.bmp",
        "sixteen.bmp", "short-palette.bmp"};
    PictureBuffers buffers;  // kept from one picture to the next, as a worker keeps them
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        REQUIRE_PICTURE(bytes, name);
        const std::unique_ptr<RowsPicture> picture = Open(*bytes, buffers);
        ASSERT_NE(picture, nullptr) << "left to Qt";
        const DecoderRead rows = ReadRows(*picture);
        const DecoderRead qt = ReadQtRoad(*bytes);
        EXPECT_EQ(FirstDifference(rows.Levels, qt.Levels), "") << "grey levels";
        EXPECT_EQ(FirstDifference(rows.Mask, qt.Mask), "") << "mask";
    }
}

TEST(RowsLoadersTest, EachFormReadsTheSymbolItsWriterDrew) {
    // The text format_pictures.py gives segno.
    const std::string text = "https://example.org/velmira/formats";
    decoder::QuietMessageBox port;
    decoder::ModuleAnalyzeImage decoder(
        port, decoder::ReadOptions::ForProfile(decoder::ReadOptions::Profile::Full));
    PictureBuffers buffers;
    for (const char* name :
         {"interlaced.gif", "inside-transparent.gif", "lossy.webp", "lossy-alpha.webp",
          "white-is-zero.tif", "palette.tif", "bits-group4.tif", "top-down.bmp"}) {
        SCOPED_TRACE(name);
        REQUIRE_PICTURE(bytes, name);
        const std::unique_ptr<RowsPicture> picture = Open(*bytes, buffers);
        ASSERT_NE(picture, nullptr);
        decoder.AnalyzeRows(picture->Width(), picture->Height(),
                            [&](decoder::PixelSink& sink) { picture->Decode(sink); });
        ASSERT_EQ(decoder.Reading().Reads.size(), 1u);
        EXPECT_EQ(decoder.Reading().Reads.front().DecodedText, text);
    }
}

TEST(RowsLoadersTest, FormsTheyDoNotReadAreLeftToQt) {
    PictureBuffers buffers;
    const struct {
        const char* Name;
        std::size_t Keep;  // bytes kept from the front; 0 for all
    } cases[] = {
        {"tiled.tif", 0},       // tiles rather than strips
        {"animated.webp", 0},   // Qt reads its first frame
        {"plain.gif", 1500},    // giflib stops short of the last row
        {"lossy.webp", 1500},   // libwebp does not decode the rest
        {"bottom-up.bmp", 60},  // Qt refuses a BMP shorter than its rows, in its words
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        REQUIRE_PICTURE(bytes, c.Name);
        const Bytes kept(bytes->begin(), bytes->begin() + static_cast<std::ptrdiff_t>(
                                                              c.Keep ? c.Keep : bytes->size()));
        EXPECT_EQ(Open(kept, buffers), nullptr);
    }
}

// Sets the little-endian 16- or 32-bit field at `at`.
void PutLe(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
    for (int k = 0; k < width; ++k)
        bytes[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

TEST(RowsLoadersTest, SizeTheDecoderNeverReadsIsRefusedFromTheHeader) {
    REQUIRE_PICTURE(gif, "plain.gif");
    REQUIRE_PICTURE(bmp, "bottom-up.bmp");
    REQUIRE_PICTURE(webp, "wide.webp");
    REQUIRE_PICTURE(tiff, "wide.tif");
    Bytes wideGif = *gif;
    PutLe(wideGif, 6, 20000, 2);  // the logical screen
    const std::size_t descriptor = 13 + 3 * (2u << (wideGif[10] & 7));
    ASSERT_EQ(wideGif[descriptor], ',');
    PutLe(wideGif, descriptor + 5, 20000, 2);  // the frame
    Bytes wideBmp = *bmp;
    PutLe(wideBmp, 18, 20000, 4);
    const struct {
        const char* Name;
        const Bytes& File;
    } cases[] = {{"GIF", wideGif}, {"BMP", wideBmp}, {"WebP", *webp}, {"TIFF", *tiff}};
    PictureBuffers buffers;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        bool admitted = false;
        EXPECT_THROW(Open(c.File, buffers, [&](const PictureLoad&) { admitted = true; }),
                     decoder::DecodeError);
        EXPECT_FALSE(admitted);
        // Qt's road refuses it with the same error.
        EXPECT_THROW(PictureBytesToDecoderPicture(c.File), decoder::DecodeError);
    }
    EXPECT_EQ(buffers.HeldBytes(), 0u);
}

TEST(RowsLoadersTest, AdmitIsToldThePictureBeforeItsPixelsTakeMemory) {
    for (const char* name : {"interlaced.gif", "lossy-alpha.webp", "palette.tif", "top-down.bmp"}) {
        SCOPED_TRACE(name);
        REQUIRE_PICTURE(bytes, name);
        PictureBuffers buffers;
        struct Refused {};
        PictureLoad told;
        EXPECT_THROW(Open(*bytes, buffers,
                          [&](const PictureLoad& load) {
                              told = load;
                              throw Refused{};
                          }),
                     Refused);
        EXPECT_EQ(buffers.HeldBytes(), 0u);
        const QImage qt = LoadPicture(*bytes);
        EXPECT_EQ(told.Width, qt.width());
        EXPECT_EQ(told.Height, qt.height());
        EXPECT_EQ(told.Pixels, static_cast<std::uint64_t>(qt.width()) * qt.height());
        // At least the decoder's mask and grey levels beside the loader's pixels.
        EXPECT_GE(DecodingBytes(told), told.Pixels * (kDecoderBytesPerPixel + 1));
        std::uint64_t held = 0;
        const std::unique_ptr<RowsPicture> picture =
            Open(*bytes, buffers, [&](const PictureLoad& load) { held = load.BmpBytes; });
        ASSERT_NE(picture, nullptr);
        EXPECT_LE(buffers.HeldBytes() + told.Pixels, held) << "more held than admitted";
    }
}

TEST(RowsLoadersTest, DamagedStripsAreAPictureErrorWithLibtiffsReason) {
    REQUIRE_PICTURE(bytes, "grey.tif");
    // The directory comes first; half the rows are cut off.
    const Bytes half(bytes->begin(),
                     bytes->begin() + static_cast<std::ptrdiff_t>(bytes->size() / 2));
    PictureBuffers buffers;
    const std::unique_ptr<RowsPicture> picture = Open(half, buffers);
    ASSERT_NE(picture, nullptr);
    try {
        ReadRows(*picture);
        FAIL() << "the rows past the end were read";
    } catch (const PictureError& error) {
        ASSERT_FALSE(error.Args().empty());
        EXPECT_NE(error.Args().front(), "");
    }
}

TEST(RowsLoadersTest, PicturesOfAFileAreCountedAsTheirWriterWroteThem) {
    const struct {
        const char* Name;
        int Pictures;
    } cases[] = {
        {"three-frames.gif", 3}, {"three-pages.tif", 3}, {"plain.gif", 1},
        {"transparent.gif", 1},  {"grey-lzw.tif", 1},    {"lossless.webp", 1},
        {"bottom-up.bmp", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        REQUIRE_PICTURE(bytes, c.Name);
        EXPECT_EQ(CountPictures(*bytes), c.Pictures);
        // As Qt's readers count them.
        EXPECT_EQ(PictureCount(*bytes), c.Pictures);
    }
    // A file cut short counts the frames before the cut, as Qt's reader does.
    REQUIRE_PICTURE(frames, "three-frames.gif");
    for (const std::size_t keep : {std::size_t{13}, frames->size() / 2, frames->size() - 1}) {
        SCOPED_TRACE(keep);
        const Bytes cut(frames->begin(), frames->begin() + static_cast<std::ptrdiff_t>(keep));
        EXPECT_EQ(CountPictures(cut), PictureCount(cut));
    }
}

}  // namespace
}  // namespace velmira::picture

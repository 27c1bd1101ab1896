// The libspng road for PNG files gives, byte for byte, the BMP of Qt's reader and EncodeBmp24.

#include "picture/PngPicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/Bmp24.h"
#include "picture/PngWriter.h"
#include "picture/QtPicture.h"
#include "tests/support/DecodeErrorOf.h"
#include "tests/support/RowsReading.h"

namespace velmira::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

using testing::ErrorOf;

Bytes Png(const QImage& image) {
    return testing::QtPng(image);
}

using testing::Colourful;

// Format_RGB32 has no alpha channel, so the PNG made from the result is a plain RGB one.
QImage Opaque(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

// The four entries are opaque black, a fully transparent colour, a half transparent one and opaque
// white. The table has to be set before the pixels, because setPixel refuses an index outside it.
QImage PaletteWithTransparency() {
    QImage image(13, 7, QImage::Format_Indexed8);
    image.setColorTable({qRgba(0, 0, 0, 255), qRgba(200, 30, 90, 0), qRgba(10, 250, 120, 128),
                         qRgba(255, 255, 255, 255)});
    // Diagonal stripes: with 13 pixels a row, each row uses all four entries.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, static_cast<uint>((x + y) % 4));
    }
    return image;
}

// A grey PNG of 1, 2 or 4 bits a pixel, which Qt does not write, made with the picture layer's
// libspng encoder.
Bytes GreyPng(int bits, int width, int height, bool interlaced = false) {
    // Rounds a row up to whole bytes: 21 pixels of 1 bit give (21 + 7) / 8 = 3. The cast makes the
    // product a size_t.
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 7) / 8;
    Bytes rows(stride * height);
    // The bytes run 5, 78, 151 and so on modulo 256. As 73 is odd, all 256 values come up before
    // one repeats.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>(i * 73 + 5);
    return EncodePng(
        width, height,
        {.Channels = PngLayout::Colour::Grey, .BitDepth = bits, .Interlaced = interlaced}, rows);
}

// Compares whole files, so headers and row padding must match as well as the pixels.
TEST(PngPictureTest, EveryEightBitFormGivesQtsBmp) {
    struct Case {
        const char* Name;
        QImage Picture;
    };
    const QImage colourful = Colourful(23, 17);
    // BMP rows are padded to four bytes, and these widths need it: 23 pixels take 69 bytes and are
    // padded to 72, one pixel takes 3 and is padded to 4.
    const std::vector<Case> cases = {
        {"RGB", Opaque(colourful)},
        {"RGBA, alpha 0 to 255", colourful},
        {"8-bit grey", colourful.convertToFormat(QImage::Format_Grayscale8)},
        {"1-bit", colourful.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither)},
        {"palette with transparency", PaletteWithTransparency()},
        {"a width of one pixel", Opaque(Colourful(1, 9))},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    for (const Case& c : cases)
        files.emplace_back(c.Name, Png(c.Picture));
    // 21 pixels leave the last byte of a row partly used at each depth: 21, 42 and 84 bits in 3, 6
    // and 11 bytes.
    for (const int bits : {1, 2, 4}) {
        files.emplace_back(std::to_string(bits) + "-bit grey", GreyPng(bits, 21, 6));
    }
    files.emplace_back("1-bit grey, 9 wide", GreyPng(1, 9, 3));
    for (const auto& [name, png] : files) {
        SCOPED_TRACE(name);
        const auto fast = PngToBmp24(png);
        // An empty result would mean the file was left to Qt, so this proves the fast road took
        // it.
        ASSERT_TRUE(fast.has_value());
        EXPECT_EQ(*fast, EncodeBmp24(LoadPicture(png)));
    }
}

// For 16-bit samples, a file that is no PNG, and interlaced rows, PngToBmp24 returns nothing and
// PictureBytesToBmp24 must still give the BMP of Qt's reader.
TEST(PngPictureTest, WhatTheFastRoadDoesNotTakeGoesThroughQt) {
    const QImage deep = Colourful(9, 5).convertToFormat(QImage::Format_RGBA64);
    const Bytes sixteenBit = Png(deep);
    EXPECT_FALSE(PngToBmp24(sixteenBit).has_value());
    EXPECT_EQ(PictureBytesToBmp24(sixteenBit), EncodeBmp24(LoadPicture(sixteenBit)));

    Bytes bmpFile = EncodeBmp24(Colourful(4, 4));
    EXPECT_FALSE(PngToBmp24(bmpFile).has_value());
    EXPECT_EQ(PictureBytesToBmp24(bmpFile), EncodeBmp24(LoadPicture(bmpFile)));

    const Bytes interlaced = GreyPng(1, 21, 6, /*interlaced=*/true);
    EXPECT_FALSE(PngToBmp24(interlaced).has_value());
    EXPECT_EQ(PictureBytesToBmp24(interlaced), EncodeBmp24(LoadPicture(interlaced)));

    // Unlike the files above, this one is of a kind the fast road takes, so its damage is an error
    // and not an empty result; Qt's road throws the same type.
    Bytes truncated = Png(Opaque(Colourful(40, 40)));
    truncated.resize(truncated.size() / 2);
    EXPECT_THROW(PngToBmp24(truncated), PictureError);
    EXPECT_THROW(EncodeBmp24(LoadPicture(truncated)), PictureError);
}

// A picture the decoder can never read (too wide for its 16-bit byte columns, or wider or
// taller than 16 bits) is refused from its header on both roads, with exactly the error the
// decoder gives the BMP of that size.
TEST(PngPictureTest, BothRoadsRefuseAnUnreadableSizeWithTheDecodersOwnError) {
    struct Case {
        int Width, Height;
    };
    // 10,924 pixels of three bytes make 32,772, just past the 32,767 a signed 16-bit number holds.
    // 40,000 is past it as a plain width or height.
    for (const Case c : {Case{10924, 1}, Case{40000, 1}, Case{1, 40000}}) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        decoder::QuietMessageBox port;
        decoder::ModuleAnalyzeImage decoder(port);
        // The expected error is taken from the decoder itself, so the test holds no copy of its
        // wording or limits.
        const auto expected = ErrorOf([&] { decoder.AnalyzeBitmap(NewBmp24(c.Width, c.Height)); });
        ASSERT_TRUE(expected.has_value());
        QImage white(c.Width, c.Height, QImage::Format_RGB32);
        // A new QImage's pixels are undefined until filled.
        white.fill(Qt::white);
        const Bytes png = Png(white);
        const Bytes bmp = EncodeBmp24(white);  // not a PNG: Qt's road
        // The list holds pointers because an initializer list of Bytes would copy both files.
        for (const Bytes* file : {&png, &bmp}) {
            const auto error = ErrorOf([&] { PictureBytesToBmp24(*file); });
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->Kind(), expected->Kind());
            EXPECT_EQ(error->Detail(), expected->Detail());
            EXPECT_EQ(error->Stage(), expected->Stage());
        }
    }
}

}  // namespace
}  // namespace velmira::picture

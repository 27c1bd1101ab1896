#include "picture/QtPicture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdint>
#include <vector>

#include "tests/support/BmpBuilder.h"

namespace velmira::picture {
namespace {

using testing::MakeBmp24;
using testing::Rgb;
using testing::ScratchDir;

// A colour for every pixel that differs in each channel from its neighbours, so a swapped
// channel, a mirrored row or a shifted column shows.
Rgb Pattern(int x, int y) {
    return {static_cast<std::uint8_t>(40 * x + 7), static_cast<std::uint8_t>(60 * y + 11),
            static_cast<std::uint8_t>(13 * x + 29 * y + 3)};
}

QImage MakeOpaqueImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = Pattern(x, y);
            image.setPixel(x, y, qRgb(c.R, c.G, c.B));
        }
    }
    return image;
}

std::vector<std::uint8_t> ReadAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

TEST(EncodeBmp24Test, WritesTheExactFileForATwoPixelPicture) {
    QImage image(1, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));  // top: red
    image.setPixel(0, 1, qRgb(0, 0, 255));  // bottom: blue
    const std::vector<std::uint8_t> expected = {
        'B',  'M',  62,  0, 0, 0,        // signature, file size 54 + 2 rows of 4 bytes
        0,    0,    0,   0,              // reserved
        54,   0,    0,   0,              // pixel data offset
        40,   0,    0,   0,              // information header size
        1,    0,    0,   0,              // width
        2,    0,    0,   0,              // height, positive: bottom row first
        1,    0,    24,  0,              // planes, bits per pixel
        0,    0,    0,   0,              // no compression
        8,    0,    0,   0,              // image size
        0x13, 0x0B, 0,   0,              // 2835 pixels per metre across
        0x13, 0x0B, 0,   0,              // and down
        0,    0,    0,   0, 0, 0, 0, 0,  // no palette
        255,  0,    0,   0,              // bottom row: blue as B, G, R, then one padding byte
        0,    0,    255, 0,              // top row: red
    };
    EXPECT_EQ(EncodeBmp24(image), expected);
}

TEST(EncodeBmp24Test, PadsRowsToFourBytesAndStoresThemBottomUp) {
    struct Case {
        int Width;
        std::size_t Stride;
    };
    for (const auto [width, stride] : {Case{1, 4}, Case{4, 12}, Case{5, 16}}) {
        SCOPED_TRACE(width);
        const int height = 3;
        const std::vector<std::uint8_t> bmp = EncodeBmp24(MakeOpaqueImage(width, height));
        ASSERT_EQ(bmp.size(), 54 + stride * height);
        EXPECT_EQ(bmp, MakeBmp24(width, height, Pattern));
    }
}

TEST(EncodeBmp24Test, CompositesTransparentPixelsOnWhite) {
    struct Case {
        QRgb Argb;
        Rgb Expected;  // (c * a + 255 * (255 - a) + 127) / 255 per channel
    };
    const Case cases[] = {
        {qRgba(0, 0, 0, 0), {255, 255, 255}},
        {qRgba(12, 200, 99, 0), {255, 255, 255}},
        {qRgba(12, 200, 99, 255), {12, 200, 99}},
        {qRgba(0, 0, 0, 128), {127, 127, 127}},
        {qRgba(255, 0, 100, 128), {255, 127, 177}},
        {qRgba(2, 0, 0, 64), {192, 191, 191}},  // 192.0 and 191.498: rounded, not cut
        {qRgba(0, 0, 0, 1), {254, 254, 254}},
        {qRgba(0, 0, 0, 254), {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Argb));
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setPixel(0, 0, c.Argb);
        const std::vector<std::uint8_t> bmp = EncodeBmp24(image);
        ASSERT_EQ(bmp.size(), 58u);
        EXPECT_EQ(bmp[54], c.Expected.B);
        EXPECT_EQ(bmp[55], c.Expected.G);
        EXPECT_EQ(bmp[56], c.Expected.R);
    }
}

TEST(LoadPictureTest, PngAndBmpOfOnePictureGiveTheSameBitmap) {
    const ScratchDir dir;
    const std::vector<std::uint8_t> bmp = MakeBmp24(5, 3, Pattern);
    const QString bmpPath = QString::fromStdString(dir.Write("picture.bmp", bmp));
    // Named .bmp although it holds a PNG: the content decides, not the name.
    const QString pngPath = QString::fromStdString(dir.Path() + "/png-inside.bmp");
    ASSERT_TRUE(MakeOpaqueImage(5, 3).save(pngPath, "PNG"));

    EXPECT_EQ(EncodeBmp24(LoadPicture(bmpPath)), bmp);
    EXPECT_EQ(EncodeBmp24(LoadPicture(pngPath)), bmp);
    EXPECT_EQ(EncodeBmp24(LoadPicture(ReadAll(pngPath))), bmp);
}

TEST(LoadPictureTest, TransparentPngBecomesWhite) {
    const ScratchDir dir;
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));
    const QString path = QString::fromStdString(dir.Path() + "/alpha.png");
    ASSERT_TRUE(image.save(path, "PNG"));

    const std::vector<std::uint8_t> bmp = EncodeBmp24(LoadPicture(path));
    const std::vector<std::uint8_t> row(bmp.begin() + 54, bmp.end());
    EXPECT_EQ(row, (std::vector<std::uint8_t>{255, 255, 255, 0, 0, 0, 0, 0}));
}

TEST(LoadPictureTest, FailsWithQtsReason) {
    const ScratchDir dir;
    const std::string text = dir.Write("notes.txt", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i'});
    for (const std::string& path : {text, dir.Path() + "/missing.png"}) {
        SCOPED_TRACE(path);
        try {
            LoadPicture(QString::fromStdString(path));
            ADD_FAILURE() << "loaded";
        } catch (const PictureError& error) {
            EXPECT_STRNE(error.what(), "cannot load the picture: ");
            EXPECT_TRUE(std::string(error.what()).starts_with("cannot load the picture: "));
        }
    }
    EXPECT_THROW(LoadPicture(std::vector<std::uint8_t>{1, 2, 3}), PictureError);
}

TEST(SaveBmp24Test, WritesTheEncodedBytesOrFails) {
    const ScratchDir dir;
    const QImage image = MakeOpaqueImage(5, 2);
    const QString path = QString::fromStdString(dir.Path() + "/temp_Velmira.bmp");
    SaveBmp24(image, path);
    EXPECT_EQ(ReadAll(path), EncodeBmp24(image));

    EXPECT_THROW(SaveBmp24(image, QString::fromStdString(dir.Path() + "/no/such/dir.bmp")),
                 PictureError);
    EXPECT_THROW(EncodeBmp24(QImage()), PictureError);
}

// An RLE8 BMP of 8 × 4 pixels whose data ends after its bottom row, with no end-of-bitmap
// code: Qt's reader succeeds with the rows it never reached untouched. They must be light
// (the palette's white, index 1), not the memory of an earlier picture nor index 0, black.
TEST(LoadPictureTest, TheRowsARunLengthBmpNeverReachesAreLight) {
    std::vector<std::uint8_t> bmp(62, 0);
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            bmp[at + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(v >> (8 * k));
    };
    const std::uint8_t data[] = {8, 0, 0, 0};  // 8 pixels of index 0, end of line
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, 62 + sizeof data);
    put(10, 62);  // pixel data after the two palette entries
    put(14, 40);
    put(18, 8);
    put(22, 4);
    bmp[26] = 1;  // planes
    bmp[28] = 8;  // bits per pixel
    bmp[30] = 1;  // BI_RLE8
    put(34, sizeof data);
    put(46, 2);  // colours used: black, then white
    bmp[58] = bmp[59] = bmp[60] = 255;
    bmp.insert(bmp.end(), std::begin(data), std::end(data));
    // Leave black pixels of the same size where the allocator will look next.
    {
        QImage before(8, 4, QImage::Format_Indexed8);
        before.fill(0u);
    }
    const QImage picture = LoadPicture(bmp);
    ASSERT_EQ(picture.size(), QSize(8, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF, y == 3 ? 0x000000u : 0xFFFFFFu);
        }
    }
}

}  // namespace
}  // namespace velmira::picture

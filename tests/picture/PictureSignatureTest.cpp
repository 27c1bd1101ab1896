#include "picture/PictureSignature.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <string>
#include <vector>

namespace velmira::picture {
namespace {

bool Recognised(const std::string& bytes) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return HasPictureSignature({data, std::min(bytes.size(), kSignatureBytes)});
}

// Files as Qt writes them, in every format of the list that this Qt can write.
TEST(PictureSignatureTest, PicturesWrittenByQtAreRecognised) {
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    for (const char* format : {"bmp", "png", "jpg", "tiff", "webp"}) {
        if (!writable.contains(format)) continue;
        SCOPED_TRACE(format);
        QByteArray file;
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, format));
        EXPECT_TRUE(Recognised(file.toStdString()));
    }
}

TEST(PictureSignatureTest, OnlyThePicturesFirstBytesCount) {
    using namespace std::string_literals;
    struct Case {
        std::string Bytes;
        bool Picture;
    };
    const Case cases[] = {
        {"GIF87a\x10\0\x08\0"s, true},
        {"GIF89a\x10\0\x08\0"s, true},
        {"II*\0\x08\0\0\0"s, true},
        {"MM\0*\0\0\0\x08"s, true},
        {"RIFF\x24\0\0\0WEBPVP8 "s, true},
        {"\xFF\xD8\xFF\xE0\0\x10JFIF"s, true},
        // An OS/2 1.x BMP: a 12-byte information header.
        {"BM\x1a\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0"s, true},
        {"BMW and other cars\n"s, false},  // "BM" without a BMP's information header
        {"BM"s, false},
        {""s, false},
        {"GIF8"s, false},
        {"RIFF\x24\0\0\0WAVEfmt "s, false},
        {"%PDF-1.4\n"s, false},
        {"PK\x03\x04"s, false},
        {"\x89PNG\r\n\x1a"s, false},  // one byte short
        {"hello.png\n"s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Bytes);
        EXPECT_EQ(Recognised(c.Bytes), c.Picture);
    }
}

}  // namespace
}  // namespace velmira::picture

#include "picture/QtPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSaveFile>
#include <limits>

#include "decoder/ModuleAnalyzeImage.h"
#include "picture/Bmp24.h"
#include "picture/PngPicture.h"

namespace velmira::picture {

namespace {

// Qt refuses pictures above 128 MB by default (about 5,800 pixels square in 32 bits). The
// decoder reads pictures up to 10,923 pixels wide, so let Qt load at least that much.
constexpr int kAllocationLimitMegabytes = 1024;

void AllowDecoderSizedPictures() {
    // The limit is global to Qt; a function-local static sets it once, before any reader runs.
    static const bool raised = [] {
        QImageReader::setAllocationLimit(kAllocationLimitMegabytes);
        return true;
    }();
    (void)raised;
}

// Reads the picture; `sizeKnown` sees its size from the header first, before a pixel is
// decoded, and may refuse it by throwing.
template <typename SizeCheck>
QImage Read(QImageReader& reader, SizeCheck sizeKnown) {
    AllowDecoderSizedPictures();
    reader.setDecideFormatFromContent(true);
    if (const QSize size = reader.size(); size.isValid()) sizeKnown(size);
    QImage picture;
    if (!reader.read(&picture)) {
        throw PictureError("cannot load the picture: " + reader.errorString().toStdString());
    }
    return picture;
}

template <typename SizeCheck>
QImage ReadBytes(std::span<const std::uint8_t> fileBytes, SizeCheck sizeKnown) {
    if (fileBytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PictureError("cannot load the picture: more than 2 GB of data");
    }
    // The bytes outlive the reader, so Qt may read them in place.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(fileBytes.data()),
                                                    static_cast<qsizetype>(fileBytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return Read(reader, sizeKnown);
}

void AnySize(QSize) {}

}  // namespace

QImage LoadPicture(const QString& path) {
    QImageReader reader(path);
    return Read(reader, AnySize);
}

QImage LoadPicture(std::span<const std::uint8_t> fileBytes) {
    return ReadBytes(fileBytes, AnySize);
}

std::vector<std::uint8_t> EncodeBmp24(const QImage& picture) {
    if (picture.isNull()) throw PictureError("cannot write an empty picture as BMP");
    // Straight (non-premultiplied) alpha, so each channel is composited exactly once.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) throw PictureError("not enough memory to convert the picture");

    const int width = argb.width();
    const int height = argb.height();
    std::vector<std::uint8_t> bmp = NewBmp24(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* row = Bmp24Row(bmp, height, y);
        for (int x = 0; x < width; ++x, row += 3) {
            const QRgb pixel = source[x];
            PutOverWhite(row, qRed(pixel), qGreen(pixel), qBlue(pixel), qAlpha(pixel));
        }
    }
    return bmp;
}

void SaveBmp24(const QImage& picture, const QString& path) {
    const std::vector<std::uint8_t> bmp = EncodeBmp24(picture);
    // Written to a temporary file and renamed, so a reader never sees half a bitmap.
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bmp.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bmp.data()), size) != size || !file.commit()) {
        throw PictureError("cannot save the picture as " + path.toStdString() + ": " +
                           file.errorString().toStdString());
    }
}

std::vector<std::uint8_t> PictureBytesToBmp24(std::span<const std::uint8_t> fileBytes) {
    if (auto bmp = PngToBmp24(fileBytes)) return std::move(*bmp);
    // A picture the decoder can never read is refused from its header, with the decoder's
    // own error, before its pixels take any memory.
    return EncodeBmp24(ReadBytes(fileBytes, [](QSize size) {
        decoder::ModuleAnalyzeImage::RefuseUnreadableSize(size.width(), size.height());
    }));
}

}  // namespace velmira::picture

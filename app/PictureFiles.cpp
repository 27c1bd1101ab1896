#include "app/PictureFiles.h"

#include <QByteArray>
#include <QImageReader>
#include <array>

#include "picture/QtPicture.h"

namespace velmira::app {

namespace {

bool IsBmpJpegGif(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    static constexpr std::array<const char*, 3> kAccepted = {"bmp", "jpeg", "gif"};
    for (const char* accepted : kAccepted) {
        if (format == accepted) return true;
    }
    return false;
}

}  // namespace

QImage LoadPictureFile(const QString& path, PictureFormats formats) {
    if (formats == PictureFormats::BmpJpegGif && !IsBmpJpegGif(path)) {
        throw picture::PictureError("not a BMP, JPEG or GIF picture: " + path.toStdString());
    }
    return picture::LoadPicture(path);
}

}  // namespace velmira::app

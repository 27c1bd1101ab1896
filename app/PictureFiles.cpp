/*
 * Recognises by content what a file holds, and opens it as a document or a picture. A document is
 * told from a peek at its first bytes, and is read whole into memory only once that test and the
 * size limit are passed. A file refused or not opened for loading raises picture::PictureError.
 */
#include "app/PictureFiles.h"

#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <array>

#include "picture/DocumentSignature.h"
#include "picture/QtPicture.h"

namespace velmira::app {

namespace {

// As the command-line reader, the desktop reads no larger file.
constexpr qint64 kLargestDocument = qint64{1} << 30;

bool IsBmpJpegGif(const QString& path) {
    QImageReader reader(path);
    // Without this the reader lets the file name's suffix guide its choice.
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    static constexpr std::array<const char*, 3> kAccepted = {"bmp", "jpeg", "gif"};
    for (const char* accepted : kAccepted) {
        if (format == accepted) return true;
    }
    return false;
}

bool HoldsDocument(QFile& file) {
    // Peeking leaves the position at 0, so LoadDocumentFile's readAll still starts at the first
    // byte; a shorter file gives a shorter head.
    const QByteArray head = file.peek(static_cast<qint64>(picture::kDocumentSignatureBytes));
    const auto* first = reinterpret_cast<const std::uint8_t*>(head.constData());
    return picture::DocumentKindOf({first, static_cast<std::size_t>(head.size())}) !=
           picture::DocumentKind::None;
}

}  // namespace

bool HoldsDocumentFile(const QString& path) {
    QFile file(path);
    // A failed open ends here as false, where LoadDocumentFile throws.
    return file.open(QIODevice::ReadOnly) && HoldsDocument(file);
}

std::unique_ptr<picture::PageDocument> LoadDocumentFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw picture::PictureError("cannot open " + path.toStdString() + ": " +
                                    file.errorString().toStdString());
    }
    // Tested before the size, so a 2 GiB file that is no document gives null rather than an error;
    // a document of exactly 1 GiB still passes.
    if (!HoldsDocument(file)) return nullptr;
    if (file.size() > kLargestDocument) {
        throw picture::PictureError("no document over 1 GiB is read: " + path.toStdString());
    }
    const QByteArray bytes = file.readAll();
    return picture::OpenDocument({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                  static_cast<std::size_t>(bytes.size())});
}

QImage LoadPictureFile(const QString& path, PictureFormats formats) {
    // AnyReadable skips the format probe altogether.
    if (formats == PictureFormats::BmpJpegGif && !IsBmpJpegGif(path)) {
        throw picture::PictureError("not a BMP, JPEG or GIF picture: " + path.toStdString());
    }
    return picture::LoadPicture(path);
}

}  // namespace velmira::app

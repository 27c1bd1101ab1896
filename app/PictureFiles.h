#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "app/Platform.h"

namespace velmira::app {

// Loads a picture file, its format decided by the content rather than the name. With
// BmpJpegGif anything but a BMP, JPEG or GIF picture is refused. Throws picture::PictureError.
QImage LoadPictureFile(const QString& path, PictureFormats formats);

// Whether the file holds a PDF or SVG document, by its first bytes; false for a file that
// cannot be read.
bool HoldsDocumentFile(const QString& path);

// The PDF or SVG document in the file, by its first bytes; none for any other file. Throws
// picture::PictureError when it cannot be read or opened.
std::unique_ptr<picture::PageDocument> LoadDocumentFile(const QString& path);

}  // namespace velmira::app

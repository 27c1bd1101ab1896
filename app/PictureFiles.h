#pragma once

#include <QImage>
#include <QString>

#include "app/Platform.h"

namespace velmira::app {

// Loads a picture file, its format decided by the content rather than the name. With
// BmpJpegGif anything but a BMP, JPEG or GIF picture is refused. Throws picture::PictureError.
QImage LoadPictureFile(const QString& path, PictureFormats formats);

}  // namespace velmira::app

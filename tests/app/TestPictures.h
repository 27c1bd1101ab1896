#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace velmira::testing {

// A symbol made by libqrencode for `utf8` in the smallest version that holds it, level M,
// drawn with 4-pixel modules and a quiet zone of 4 modules. Japanese text goes in as
// Shift-JIS, in Kanji mode where libqrencode takes it, as the decoder reads it back.
QImage SymbolPicture(const std::string& utf8);
// The same in the smallest version from `minimumVersion` on, with modules of `modulePixels`.
QImage SymbolPicture(const std::string& utf8, int modulePixels, int minimumVersion);

// The picture as a file of the given format ("BMP", "PNG", "JPG"), written by Qt.
QByteArray EncodePicture(const QImage& picture, const char* format);

// A GIF file of a black-and-white picture, which Qt reads but cannot write: 8-bit LZW codes,
// all literals, with a clear code often enough that the code width never grows.
QByteArray EncodeGif(const QImage& picture);

// Writes `bytes` to the file at `path`.
void WriteFile(const std::string& path, const QByteArray& bytes);

}  // namespace velmira::testing

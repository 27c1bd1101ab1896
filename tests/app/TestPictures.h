#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace velmira::testing {

// A symbol made by libqrencode for `utf8` in the smallest version that holds it, level M,
// drawn with 4-pixel modules and a quiet zone of 4 modules. Japanese text goes in as
// Shift-JIS, in Kanji mode where libqrencode takes it, as the decoder reads it back.
QImage SymbolPicture(const std::string& utf8);
// The same in the smallest version from `minimumVersion` on, with modules of `modulePixels`.
QImage SymbolPicture(const std::string& utf8, int modulePixels, int minimumVersion);

// A symbol of libqrencode's for the UTF-8 bytes of `utf8` in byte mode, without an ECI
// header, as most generators write one; 4-pixel modules, a quiet zone of 4.
QImage Utf8SymbolPicture(const std::string& utf8);

// The bytes of `text` (lower case, so that libqrencode keeps one byte segment) in a version 2-M
// symbol (28 data and 16 error correction codewords, so that Reed-Solomon corrects up to 8), with
// the modules at the given (column, row) turned from dark to light or back; 4-pixel modules.
QImage DamagedSymbolPicture(const std::string& text,
                            const std::vector<std::pair<int, int>>& flipped);
// Three modules of three different codewords: within correction.
std::vector<std::pair<int, int>> CorrectableDamage();
// One module in each of ten codewords: beyond correction.
std::vector<std::pair<int, int>> UncorrectableDamage();

// A page of text-like lines and boxes holding several symbols; each symbol's text, in
// reading order, and the box that its modules cover on the page.
struct SymbolPage {
    QImage Picture;
    std::vector<std::string> Texts;
    std::vector<QRect> Symbols;
};
// Three symbols of different sizes and versions on a page of 900 x 700 pixels.
SymbolPage ThreeSymbolPage();
// A screenshot at 125 %: text round one symbol of 3-pixel modules shown 3.75 pixels wide, smoothed.
SymbolPage ZoomedScreenshot();

// The picture as a file of the given format ("BMP", "PNG", "JPG"), written by Qt.
QByteArray EncodePicture(const QImage& picture, const char* format);

// A GIF file of a black-and-white picture, which Qt reads but cannot write: 8-bit LZW codes,
// all literals, with a clear code often enough that the code width never grows.
QByteArray EncodeGif(const QImage& picture);

// Writes `bytes` to the file at `path`.
void WriteFile(const std::string& path, const QByteArray& bytes);

}  // namespace velmira::testing

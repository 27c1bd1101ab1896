#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmira {

// A picture that could not be loaded, encoded or saved; what() carries Qt's reason.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error(what) {}
};

// Loads a picture in any format Qt reads (BMP, PNG, JPEG, GIF, ...), deciding the format by
// the content rather than the file name. Throws PictureError when it cannot.
QImage LoadPicture(const QString& path);
QImage LoadPicture(std::span<const std::uint8_t> fileBytes);

// The picture as an uncompressed 24-bit BMP file: 14-byte file header, 40-byte information
// header, rows bottom-up, B G R per pixel, each row padded with zeros to a multiple of 4 bytes.
// Transparent pixels are composited on white first. Throws PictureError for an empty picture
// or one too large for the format's 32-bit sizes.
std::vector<std::uint8_t> EncodeBmp24(const QImage& picture);

// The building blocks of that layout, for readers that decode a picture themselves: a file of
// width × height pixels with its headers, the pixel bytes 0 until written, the first byte of
// picture row y (0 at the top) within it, and one non-premultiplied pixel composited on white.
std::vector<std::uint8_t> NewBmp24(int width, int height);
std::uint8_t* Bmp24Row(std::vector<std::uint8_t>& bmp, int height, int y);
void PutOverWhite(std::uint8_t* bgr, int red, int green, int blue, int alpha);

// Writes EncodeBmp24(picture) to `path`; throws PictureError when the file cannot be written.
void SaveBmp24(const QImage& picture, const QString& path);

}  // namespace velmira

#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture/DecoderPicture.h"
#include "picture/PictureError.h"
#include "picture/PictureLoad.h"
#include "picture/PngPicture.h"
#include "picture/QtProcess.h"
#include "picture/QtRoad.h"

namespace velmira::picture {

// Loads a picture in any format Qt reads (BMP, PNG, JPEG, GIF, ...), deciding the format by
// the content rather than the file name. Throws PictureError when it cannot.
QImage LoadPicture(const QString& path);
QImage LoadPicture(std::span<const std::uint8_t> fileBytes);

// The picture as the decoder's 24-bit BMP file (see Bmp24.h), transparent pixels composited
// on white first. Throws PictureError for an empty picture or one too large for the format.
std::vector<std::uint8_t> EncodeBmp24(const QImage& picture);

// The picture as the grey levels the decoder reads in its EncodeBmp24 BMP, with no BMP in
// between. Throws PictureError for an empty picture.
GreyPicture EncodeGrey8(const QImage& picture);

// Writes EncodeBmp24(picture) to `path`; throws PictureError when the file cannot be written.
void SaveBmp24(const QImage& picture, const QString& path);

// The BMP of a picture file's bytes: a PNG through libspng where it can, anything else
// through Qt. A picture whose header gives a size the decoder can never read is refused
// before its pixels are decoded, with the decoder's own DecodeError for that size; `admit`
// (when set) is told what the load takes before the pixels take memory. Throws PictureError
// when the picture cannot be loaded, a picture whose header gives no size among them when
// `admit` is set.
std::vector<std::uint8_t> PictureBytesToBmp24(std::span<const std::uint8_t> fileBytes,
                                              const AdmitLoad& admit = {});

// A picture as the decoder reads it in the full profile (DecoderPicture.h). Refused
// and admitted as PictureBytesToBmp24 refuses and admits.
DecoderPicture PictureBytesToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                            const AdmitLoad& admit = {});

// The same through Qt alone, for a picture libspng does not read (PngToBmp24,
// PngToDecoderPicture).
std::vector<std::uint8_t> QtPictureToBmp24(std::span<const std::uint8_t> fileBytes,
                                           const AdmitLoad& admit);
DecoderPicture QtPictureToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit);

// No more pixels than this are read from the pictures of one file of several together.
inline constexpr std::uint64_t kMostPicturesPixels = std::uint64_t{1} << 32;

// How many pictures a file holds: the frames of an animated GIF or WebP, the pages of a
// TIFF; 1 for a picture of one, or one whose pictures Qt cannot count.
int PictureCount(std::span<const std::uint8_t> fileBytes);

// Hands each picture `chosen` (numbers from 1, ascending) of a file of several to `each` as
// the decoder's BMP, with its number. The pictures before a chosen one are read too, as a
// GIF frame is drawn over the one before it. Each is refused or admitted as by
// PictureBytesToBmp24; `stop` (when set) is asked before each, and ReadStopped thrown when
// it says so. A picture after the first that cannot be read ends the reading: it is
// returned, none when every chosen picture was read. Throws PictureError when the first
// cannot be read, or when those read would hold more than kMostPicturesPixels together.
std::optional<UnreadPicture> ReadEachPicture(
    std::span<const std::uint8_t> fileBytes, const std::vector<int>& chosen, const AdmitLoad& admit,
    const std::function<bool()>& stop,
    const std::function<void(int, const std::vector<std::uint8_t>&)>& each);

// Keeps Qt's warnings (a reader's complaint about a damaged picture) from standard error:
// the last one on each thread becomes the detail of that thread's next failed load, and the
// rest are dropped, but for a fatal one, written with `fatal` (by default WriteFatalQtMessage,
// QtProcess.h). For a program that reports each picture's failure in its own words.
void CaptureQtMessages(void (*fatal)(std::string_view) = WriteFatalQtMessage);

// Makes the calling thread Qt's main thread. Qt takes the first thread that touches its
// objects as the main one and moves the picture plugins it loads there; when that is a worker
// that ends before the program does, the plugins are destroyed at exit against its freed
// thread data. A program that loads pictures on workers calls this first, on its own thread.
void AdoptQtMainThread();

}  // namespace velmira::picture

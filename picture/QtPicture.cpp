#include "picture/QtPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/Bmp24.h"
#include "picture/PngPicture.h"
#include "picture/QtProcess.h"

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

// The last message Qt gave on this thread, once CaptureQtMessages is in place.
thread_local std::string lastQtMessage;
// Where CaptureQtMessages writes a fatal message.
void (*fatalQtMessage)(std::string_view) = WriteFatalQtMessage;

std::uint32_t Le(const QByteArray& bytes, qsizetype at, int width) {
    std::uint32_t v = 0;
    for (int k = width - 1; k >= 0; --k)
        v = v << 8 | static_cast<std::uint8_t>(bytes[at + k]);
    return v;
}

// What a BMP's headers say of its pixels.
struct BmpLayout {
    std::int64_t Width = 0, Height = 0;  // without sign: a negative height means top-down rows
    std::int64_t BitsPerPixel = 0;
    std::int64_t DataOffset = 0;
    bool Uncompressed = false;        // BI_RGB, BI_BITFIELDS or BI_ALPHABITFIELDS
    std::uint32_t LightestIndex = 0;  // of the palette's colours, the one with most light
};

// The palette entry with the largest sum of blue, green and red; entries are B G R, plus a
// fourth byte after the OS/2 1.x header.
std::uint32_t LightestIndex(QIODevice& device, std::uint32_t infoSize, std::int64_t bits,
                            std::uint32_t colours) {
    if (bits > 8) return 0;
    const std::uint32_t entries = colours == 0 || colours > (1u << bits) ? 1u << bits : colours;
    const qsizetype entryBytes = infoSize == 12 ? 3 : 4;
    if (!device.seek(qint64{14} + infoSize)) return 0;
    const QByteArray palette = device.read(entries * entryBytes);
    std::uint32_t lightest = 0;
    int most = -1;
    for (qsizetype k = 0; k + 3 <= palette.size(); k += entryBytes) {
        const int light = static_cast<std::uint8_t>(palette[k]) +
                          static_cast<std::uint8_t>(palette[k + 1]) +
                          static_cast<std::uint8_t>(palette[k + 2]);
        if (light > most) {
            most = light;
            lightest = static_cast<std::uint32_t>(k / entryBytes);
        }
    }
    return lightest;
}

std::optional<BmpLayout> ReadBmpLayout(QIODevice& device) {
    constexpr qsizetype kHeaderBytes = 34;
    // Qt's reader has read past the headers by now; its place in the file is kept for it.
    if (device.isSequential()) return std::nullopt;
    const qint64 at = device.pos();
    if (!device.seek(0)) return std::nullopt;
    constexpr qsizetype kColoursUsedAt = 46;
    const QByteArray header = device.read(kColoursUsedAt + 4);
    if (header.size() < 26) {  // too short for Qt to take as a BMP at all
        device.seek(at);
        return std::nullopt;
    }
    BmpLayout bmp;
    bmp.DataOffset = Le(header, 10, 4);
    const std::uint32_t infoSize = Le(header, 14, 4);
    if (infoSize == 12) {  // OS/2 1.x: 16-bit sizes, never compressed
        bmp.Width = Le(header, 18, 2);
        bmp.Height = Le(header, 20, 2);
        bmp.BitsPerPixel = Le(header, 24, 2);
        bmp.Uncompressed = true;
    } else {
        if (header.size() < kHeaderBytes) {
            device.seek(at);
            return std::nullopt;
        }
        constexpr std::uint32_t kRgb = 0, kBitFields = 3, kAlphaBitFields = 6;
        const std::uint32_t compression = Le(header, 30, 4);
        bmp.Width = std::abs(std::int64_t{static_cast<std::int32_t>(Le(header, 18, 4))});
        bmp.Height = std::abs(std::int64_t{static_cast<std::int32_t>(Le(header, 22, 4))});
        bmp.BitsPerPixel = Le(header, 28, 2);
        bmp.Uncompressed =
            compression == kRgb || compression == kBitFields || compression == kAlphaBitFields;
    }
    const std::uint32_t colours =
        infoSize != 12 && header.size() >= kColoursUsedAt + 4 ? Le(header, kColoursUsedAt, 4) : 0;
    bmp.LightestIndex = LightestIndex(device, infoSize, bmp.BitsPerPixel, colours);
    if (!device.seek(at)) return std::nullopt;
    return bmp;
}

// The rows of an uncompressed BMP take a length its header fixes. Qt's reader stops where
// the data ends and still reports success, with the rows it never reached left as the
// allocator held them, so a BMP that ends early is refused here. The last row may lack its
// padding, as the decoder's own reader allows.
void RefuseShortBmp(QIODevice& device, const BmpLayout& bmp) {
    if (!bmp.Uncompressed || bmp.Width == 0 || bmp.Height == 0) return;  // Qt's own to refuse
    const std::int64_t rowBits = bmp.Width * bmp.BitsPerPixel;
    const std::int64_t needed =
        bmp.DataOffset + (rowBits + 31) / 32 * 4 * (bmp.Height - 1) + (rowBits + 7) / 8;
    if (device.size() < needed) {
        throw PictureError("cannot load the picture: the BMP holds %1 bytes, its header needs %2",
                           {std::to_string(device.size()), std::to_string(needed)});
    }
}

// Qt's readers fill the image they are given when its size and format are the ones they
// would make. What a BMP reader leaves unread (the end of an RLE-compressed picture) is
// then light, not the memory of an earlier picture: white, or the palette's lightest colour.
QImage Prefilled(QSize size, QImage::Format format, std::uint32_t lightestIndex) {
    if (format == QImage::Format_Invalid) return {};
    QImage picture(size, format);
    if (picture.isNull()) return picture;
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono ||
        format == QImage::Format_MonoLSB) {
        picture.fill(lightestIndex);
    } else {
        picture.fill(Qt::white);
    }
    return picture;
}

// Why Qt's reader failed. Qt's own words for the errors it names itself are kept whole in
// the text, so that they can be translated; a handler's words of its own, and the warning a
// format plugin gave (libjpeg's, libtiff's), are its arguments, as they are.
PictureError ReadFailure(const QImageReader& reader) {
    static constexpr std::string_view kQtReasons[] = {"Unsupported image format",
                                                      "Unable to read image data"};
    const std::string said = reader.errorString().toStdString();
    const bool known = std::ranges::find(kQtReasons, said) != std::end(kQtReasons);
    std::string text = "cannot load the picture: " + (known ? said : "%1");
    std::vector<std::string> args;
    if (!known) args.push_back(said);
    if (!lastQtMessage.empty()) {
        text += " (%" + std::to_string(args.size() + 1) + ")";
        args.push_back(lastQtMessage);
    }
    return PictureError(std::move(text), std::move(args));
}

// Reads the picture; `sizeKnown` sees its size and pixel format from the header first,
// before a pixel is decoded, and may refuse it by throwing. The size is invalid when the
// header does not give one.
template <typename SizeCheck>
QImage Read(QImageReader& reader, SizeCheck sizeKnown) {
    AllowDecoderSizedPictures();
    reader.setDecideFormatFromContent(true);
    QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    std::optional<BmpLayout> bmp;
    if (reader.format() == "bmp" && reader.device()) bmp = ReadBmpLayout(*reader.device());
    constexpr std::int64_t kLargestSide = std::numeric_limits<int>::max();
    // Qt gives no size for a top-down BMP, though it reads one.
    if (!size.isValid() && bmp && bmp->Width <= kLargestSide && bmp->Height <= kLargestSide)
        size = QSize(static_cast<int>(bmp->Width), static_cast<int>(bmp->Height));
    sizeKnown(size, format);
    QImage picture;
    if (bmp) {
        RefuseShortBmp(*reader.device(), *bmp);
        if (size.isValid()) picture = Prefilled(size, format, bmp->LightestIndex);
    }
    lastQtMessage.clear();
    if (!reader.read(&picture)) throw ReadFailure(reader);
    return picture;
}

// Qt's reader of a file's bytes, read in place: the bytes outlive it.
class BytesReader {
public:
    explicit BytesReader(std::span<const std::uint8_t> fileBytes) {
        if (fileBytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            throw PictureError("cannot load the picture: more than 2 GB of data");
        }
        buffer_.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(fileBytes.data()),
                                                static_cast<qsizetype>(fileBytes.size())));
        buffer_.open(QIODevice::ReadOnly);
        reader_.setDevice(&buffer_);
    }
    QImageReader& Reader() { return reader_; }

private:
    QBuffer buffer_;
    QImageReader reader_;
};

template <typename SizeCheck>
QImage ReadBytes(std::span<const std::uint8_t> fileBytes, SizeCheck sizeKnown) {
    BytesReader bytes(fileBytes);
    return Read(bytes.Reader(), sizeKnown);
}

void AnySize(QSize, QImage::Format) {}

// A 24-bit BMP row's padding makes a pixel cost at most this much, for a picture 1 px wide.
constexpr std::uint64_t kLargestBmpBytesPerPixel = 4;

// The bytes of each pixel of `format` in the image Qt reads, and at least those of the
// 32-bit copy that EncodeBmp24 makes of it.
std::uint64_t BytesPerPixel(QImage::Format format) {
    constexpr std::uint64_t kWidest = 8;  // 16 bits a channel, RGBA64
    if (format == QImage::Format_Invalid) return kWidest;
    return std::max<std::uint64_t>(4, (QImage::toPixelFormat(format).bitsPerPixel() + 7) / 8);
}

void CopyRgb32Row(const QRgb* source, std::uint8_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = source[x];
        row[3 * x] = static_cast<std::uint8_t>(qBlue(pixel));
        row[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixel));
        row[3 * x + 2] = static_cast<std::uint8_t>(qRed(pixel));
    }
}

// Refuses a picture the decoder can never read from its header, with the decoder's own
// error, before its pixels take any memory; tells `admit` what the load takes.
void RefuseOrAdmit(QSize size, QImage::Format format, const AdmitLoad& admit) {
    if (size.isValid()) {
        decoder::ModuleAnalyzeImage::RefuseUnreadableSize(size.width(), size.height());
    }
    if (!admit) return;
    // The picture as read, its 32-bit copy and the BMP are held together for a moment.
    // Without a size from the header, the picture may be as large as Qt allows.
    const std::uint64_t pixels =
        size.isValid()
            ? static_cast<std::uint64_t>(size.width()) * static_cast<std::uint64_t>(size.height())
            : (std::uint64_t{kAllocationLimitMegabytes} << 20) / BytesPerPixel(format);
    const std::uint64_t bmp = size.isValid() ? Bmp24Bytes(size.width(), size.height())
                                             : kLargestBmpBytesPerPixel * pixels;
    admit(PictureLoad{size.isValid() ? size.width() : 0, size.isValid() ? size.height() : 0, pixels,
                      pixels * (BytesPerPixel(format) + 4) + bmp, bmp});
}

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
    const int width = picture.width();
    const int height = picture.height();
    // An opaque picture (a rendered page) needs no compositing: its blue, green and red are
    // the first three bytes of each 32-bit pixel.
    if (picture.format() == QImage::Format_RGB32) {
        std::vector<std::uint8_t> bmp = NewBmp24(width, height);
        for (int y = 0; y < height; ++y)
            CopyRgb32Row(reinterpret_cast<const QRgb*>(picture.constScanLine(y)),
                         Bmp24Row(bmp, height, y), width);
        return bmp;
    }
    // Straight (non-premultiplied) alpha, so each channel is composited exactly once.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) throw PictureError("not enough memory to convert the picture");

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

GreyPicture EncodeGrey8(const QImage& picture) {
    if (picture.isNull()) throw PictureError("cannot read an empty picture");
    GreyPicture grey;
    grey.Width = picture.width();
    grey.Height = picture.height();
    grey.Levels.resize(static_cast<std::size_t>(grey.Width) *
                       static_cast<std::size_t>(grey.Height));
    const auto rowOf = [&](int y) {
        return grey.Levels.data() +
               static_cast<std::size_t>(y) * static_cast<std::size_t>(grey.Width);
    };
    if (picture.format() == QImage::Format_Grayscale8) {
        for (int y = 0; y < grey.Height; ++y)
            std::memcpy(rowOf(y), picture.constScanLine(y), static_cast<std::size_t>(grey.Width));
        return grey;
    }
    // As EncodeBmp24 does: an opaque picture as it is, any other composited on white.
    const bool opaque = picture.format() == QImage::Format_RGB32;
    const QImage argb = opaque ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) throw PictureError("not enough memory to convert the picture");
    for (int y = 0; y < grey.Height; ++y) {
        const auto* source = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        std::uint8_t* row = rowOf(y);
        for (int x = 0; x < grey.Width; ++x) {
            const QRgb pixel = source[x];
            std::uint8_t bgr[3];
            PutOverWhite(bgr, qRed(pixel), qGreen(pixel), qBlue(pixel),
                         opaque ? 255 : qAlpha(pixel));
            row[x] = decoder::GreyLevel(bgr[2], bgr[1], bgr[0]);
        }
    }
    return grey;
}

void SaveBmp24(const QImage& picture, const QString& path) {
    const std::vector<std::uint8_t> bmp = EncodeBmp24(picture);
    // Written to a temporary file and renamed, so a reader never sees half a bitmap.
    QSaveFile file(path);
    const auto size = static_cast<qint64>(bmp.size());
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(reinterpret_cast<const char*>(bmp.data()), size) != size || !file.commit()) {
        throw PictureError("cannot save the picture as %1: %2",
                           {path.toStdString(), file.errorString().toStdString()});
    }
}

std::vector<std::uint8_t> QtPictureToBmp24(std::span<const std::uint8_t> fileBytes,
                                           const AdmitLoad& admit) {
    // A picture the decoder can never read is refused from its header, with the decoder's
    // own error, before its pixels take any memory.
    return EncodeBmp24(ReadBytes(
        fileBytes, [&](QSize size, QImage::Format format) { RefuseOrAdmit(size, format, admit); }));
}

std::vector<std::uint8_t> PictureBytesToBmp24(std::span<const std::uint8_t> fileBytes,
                                              const AdmitLoad& admit) {
    if (auto bmp = PngToBmp24(fileBytes, admit)) return std::move(*bmp);
    return QtPictureToBmp24(fileBytes, admit);
}

DecoderPicture PictureBytesToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                            const AdmitLoad& admit) {
    if (auto loaded = PngToDecoderPicture(fileBytes, admit)) return std::move(*loaded);
    return QtPictureToDecoderPicture(fileBytes, admit);
}

DecoderPicture QtPictureToDecoderPicture(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit) {
    DecoderPicture loaded;
    const QImage picture = ReadBytes(
        fileBytes, [&](QSize size, QImage::Format format) { RefuseOrAdmit(size, format, admit); });
    if (picture.allGray()) {
        loaded.Grey = EncodeGrey8(picture);
    } else {
        loaded.Bmp = EncodeBmp24(picture);
    }
    return loaded;
}

int PictureCount(std::span<const std::uint8_t> fileBytes) {
    BytesReader bytes(fileBytes);
    bytes.Reader().setDecideFormatFromContent(true);
    // Asked before anything else: Qt's TIFF reader counts its pages only from the start.
    return std::max(1, bytes.Reader().imageCount());
}

std::optional<UnreadPicture> ReadEachPicture(
    std::span<const std::uint8_t> fileBytes, const std::vector<int>& chosen, const AdmitLoad& admit,
    const std::function<bool()>& stop,
    const std::function<void(int, const std::vector<std::uint8_t>&)>& each) {
    BytesReader bytes(fileBytes);
    QImageReader& reader = bytes.Reader();
    reader.setDecideFormatFromContent(true);
    // Qt's TIFF reader finds its later pages only once it has counted them from the start.
    (void)reader.imageCount();
    std::uint64_t pixels = 0;
    auto next = chosen.begin();
    for (int number = 1; next != chosen.end(); ++number) {
        if (stop && stop()) throw ReadStopped();
        const auto read = [&]() -> QImage {
            // An animation's reader moves to its next frame as it reads one; a TIFF's is moved.
            if (number > 1 && !reader.supportsAnimation()) {
                lastQtMessage.clear();
                if (!reader.jumpToNextImage()) throw ReadFailure(reader);
            }
            return Read(reader, [&](QSize size, QImage::Format format) {
                if (size.isValid()) {
                    pixels += static_cast<std::uint64_t>(size.width()) *
                              static_cast<std::uint64_t>(size.height());
                }
                if (pixels > kMostPicturesPixels) {
                    throw PictureError("the pictures of the file hold more than %1 pixels together",
                                       {std::to_string(kMostPicturesPixels)});
                }
                RefuseOrAdmit(size, format, admit);
            });
        };
        QImage picture;
        try {
            picture = read();
        } catch (const PictureError& error) {
            // A damaged frame ends an animation: those after it are drawn over it.
            if (number == 1 || pixels > kMostPicturesPixels) throw;
            return UnreadPicture{number, error};
        }
        if (*next != number) continue;
        each(number, EncodeBmp24(picture));
        ++next;
    }
    return std::nullopt;
}

void AdoptQtMainThread() {
    (void)QThread::currentThread();
}

void CaptureQtMessages(void (*fatal)(std::string_view)) {
    fatalQtMessage = fatal;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Qt ends the process when a fatal message's handler returns: it is written at once.
        if (type == QtFatalMsg) fatalQtMessage(message.toStdString());
        lastQtMessage = message.toStdString();
    });
}

}  // namespace velmira::picture

#include "tests/app/TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <stdexcept>

#include "picture/QtPicture.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing {

QImage SymbolPicture(const std::string& utf8) {
    return SymbolPicture(utf8, 4, 1);
}

QImage SymbolPicture(const std::string& utf8, int modulePixels, int minimumVersion) {
    const std::string shiftJis = Utf8ToShiftJis(utf8);
    for (int version = minimumVersion; version <= 40; ++version) {
        if (const auto symbol = EncodeString(shiftJis, version, 'M', QR_MODE_KANJI)) {
            return picture::LoadPicture(DrawSymbol(*symbol, Framed(modulePixels, 4)));
        }
    }
    throw std::invalid_argument("no version holds the text " + utf8);
}

QByteArray EncodePicture(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, format, 100)) throw std::runtime_error("Qt cannot write it");
    return bytes;
}

namespace {

void PutLe16(QByteArray& out, int value) {
    out.append(static_cast<char>(value & 0xff));
    out.append(static_cast<char>((value >> 8) & 0xff));
}

}  // namespace

QByteArray EncodeGif(const QImage& picture) {
    // With a minimum code size of 7 every code is 8 bits wide: 0-127 literals, 128 clear,
    // 129 end. After a clear the table gains one entry per literal but the first; 126
    // literals keep it below 256 entries, where the width would grow to 9 bits.
    constexpr char kClear = static_cast<char>(128);
    constexpr char kEnd = static_cast<char>(129);
    constexpr int kLiteralsPerClear = 120;

    QByteArray out("GIF89a");
    PutLe16(out, picture.width());
    PutLe16(out, picture.height());
    out.append(static_cast<char>(0x80));              // a global colour table of 2 entries
    out.append('\0');                                 // background colour index
    out.append('\0');                                 // pixel aspect ratio
    out.append(QByteArray::fromHex("000000ffffff"));  // 0 black, 1 white
    out.append(',');                                  // image descriptor
    PutLe16(out, 0);
    PutLe16(out, 0);
    PutLe16(out, picture.width());
    PutLe16(out, picture.height());
    out.append('\0');  // no local table, not interlaced
    out.append('\7');  // LZW minimum code size

    QByteArray codes;
    int sinceClear = kLiteralsPerClear;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (sinceClear == kLiteralsPerClear) {
                codes.append(kClear);
                sinceClear = 0;
            }
            codes.append(qGray(picture.pixel(x, y)) < 128 ? '\0' : '\1');
            ++sinceClear;
        }
    }
    codes.append(kEnd);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out.append(static_cast<char>(block.size()));
        out.append(block);
    }
    out.append('\0');  // end of the image data
    out.append(';');   // trailer
    return out;
}

void WriteFile(const std::string& path, const QByteArray& bytes) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace velmira::testing

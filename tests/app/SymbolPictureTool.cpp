// velmira_symbol_picture TEXT FILE [MODULE_PIXELS [VERSION]]: writes the picture of a symbol
// made by libqrencode for the UTF-8 TEXT, in the format that FILE's name ends with (.png,
// .bmp, .gif, .jpg, .webp, .tif), with modules of MODULE_PIXELS (4 unless given) in the
// smallest version from VERSION on that holds the text.
#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <exception>
#include <string>

#include "tests/app/TestPictures.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: velmira_symbol_picture TEXT FILE [MODULE_PIXELS [VERSION]]\n");
        return 2;
    }
    try {
        const int modulePixels = argc > 3 ? std::stoi(argv[3]) : 4;
        const int version = argc > 4 ? std::stoi(argv[4]) : 1;
        const QImage symbol = velmira::testing::SymbolPicture(argv[1], modulePixels, version);
        const QString suffix = QFileInfo(QString::fromLocal8Bit(argv[2])).suffix().toUpper();
        const QByteArray bytes = suffix == QStringLiteral("GIF")
                                     ? velmira::testing::EncodeGif(symbol)
                                     : velmira::testing::EncodePicture(symbol, qPrintable(suffix));
        velmira::testing::WriteFile(argv[2], bytes);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmira_symbol_picture: %s\n", error.what());
        return 1;
    }
    return 0;
}

// velmira_symbol_picture TEXT FILE [MODULE_PIXELS [VERSION]]: writes the picture of a symbol
// made by libqrencode for the UTF-8 TEXT, in the format that FILE's name ends with (.png,
// .bmp, .gif, .jpg, .webp, .tif), with modules of MODULE_PIXELS (4 unless given) in the
// smallest version from VERSION on that holds the text.
//
// velmira_symbol_picture --page|--screenshot|--damaged|--utf8|--beyond-correction|--pdf|
// --pdf-pages FILE: writes one of the test pictures instead (a page of three symbols and text,
// a 125 % screenshot, a damaged symbol within correction, one beyond it, a PDF of three pages
// with a symbol on the second and the third, a PDF of three pages with a symbol on each, each
// in another place) and prints the texts encoded in it, in reading order, as a JSON list of
// strings.
#include <QByteArray>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tests/app/TestPictures.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/PageDrawing.h"

namespace {

using namespace velmira::testing;

constexpr const char* kDamagedText = "damaged symbol text";
constexpr const char* kUtf8Text = "こんにちは、Velmira";

void Write(const QImage& picture, const char* path) {
    const QString suffix = QFileInfo(QString::fromLocal8Bit(path)).suffix().toUpper();
    const QByteArray bytes = suffix == QStringLiteral("GIF")
                                 ? EncodeGif(picture)
                                 : EncodePicture(picture, qPrintable(suffix));
    WriteFile(path, bytes);
}

// A PDF of three A4 pages: text alone, then one symbol among text on each of the next two.
SymbolPage WriteTestPdf(const char* path) {
    const std::vector<std::string> texts = {"https://example.org/velmira?pdf=page-2",
                                            "https://example.org/velmira?pdf=page-3"};
    WriteFile(path, WritePdf({{{}, 30},
                              {{{Encode(texts[0], 3, 'M'), 40, 60, 30}}, 20},
                              {{{Encode(texts[1], 4, 'M'), 120, 150, 35}}, 20}}));
    SymbolPage page;
    page.Texts = texts;
    return page;
}

// Three A4 pages, a 40 mm symbol on each: at the top left (20, 20 mm), in the middle
// (85, 128 mm) and at the bottom right (150, 237 mm).
SymbolPage WritePagesPdf(const char* path) {
    const std::vector<std::string> texts = {"https://example.org/velmira?pages=1",
                                            "https://example.org/velmira?pages=2",
                                            "https://example.org/velmira?pages=3"};
    WriteFile(path, WritePdf({{{{Encode(texts[0], 3, 'M'), 20, 20, 40}}, 10},
                              {{{Encode(texts[1], 3, 'M'), 85, 128, 40}}, 10},
                              {{{Encode(texts[2], 3, 'M'), 150, 237, 40}}, 10}}));
    SymbolPage page;
    page.Texts = texts;
    return page;
}

int WriteTestPicture(const char* kind, const char* path) {
    SymbolPage page;
    if (std::strcmp(kind, "--pdf") == 0) {
        page = WriteTestPdf(path);
    } else if (std::strcmp(kind, "--pdf-pages") == 0) {
        page = WritePagesPdf(path);
    } else if (std::strcmp(kind, "--page") == 0) {
        page = ThreeSymbolPage();
    } else if (std::strcmp(kind, "--screenshot") == 0) {
        page = ZoomedScreenshot();
    } else if (std::strcmp(kind, "--damaged") == 0) {
        page.Picture = DamagedSymbolPicture(kDamagedText, CorrectableDamage());
        page.Texts = {kDamagedText};
    } else if (std::strcmp(kind, "--utf8") == 0) {
        page.Picture = Utf8SymbolPicture(kUtf8Text);
        page.Texts = {kUtf8Text};
    } else if (std::strcmp(kind, "--beyond-correction") == 0) {
        page.Picture = DamagedSymbolPicture(kDamagedText, UncorrectableDamage());
        page.Texts = {kDamagedText};
    } else {
        std::fprintf(stderr, "velmira_symbol_picture: unknown picture %s\n", kind);
        return 2;
    }
    if (!page.Picture.isNull()) Write(page.Picture, path);
    QJsonArray texts;
    for (const std::string& text : page.Texts)
        texts.append(QString::fromStdString(text));
    const QByteArray json = QJsonDocument(texts).toJson(QJsonDocument::Compact);
    if (std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout) !=
            static_cast<std::size_t>(json.size()) ||
        std::fputc('\n', stdout) == EOF || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "velmira_symbol_picture: cannot write to standard output\n");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 3 && std::strncmp(argv[1], "--", 2) == 0)
            return WriteTestPicture(argv[1], argv[2]);
        if (argc < 3 || argc > 5) {
            std::fprintf(stderr,
                         "usage: velmira_symbol_picture TEXT FILE [MODULE_PIXELS [VERSION]]\n"
                         "       velmira_symbol_picture --page|--screenshot|--damaged|--utf8|"
                         "--beyond-correction FILE\n");
            return 2;
        }
        const int modulePixels = argc > 3 ? std::stoi(argv[3]) : 4;
        const int version = argc > 4 ? std::stoi(argv[4]) : 1;
        Write(SymbolPicture(argv[1], modulePixels, version), argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velmira_symbol_picture: %s\n", error.what());
        return 1;
    }
    return 0;
}

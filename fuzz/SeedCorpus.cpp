// Writes the seed corpora of the fuzz targets: real symbols made by libqrencode, in every data
// mode and over the range of versions and levels, as BMP files, as module grid inputs and as
// the bit streams of their data codewords; and page layouts for the page of several symbols.
//
//   velmira_fuzz_seeds DIR   makes DIR/analyze_image, DIR/module_grid, DIR/segments,
//                            DIR/page_symbols, DIR/pdf_document, DIR/svg_document and
//                            DIR/picture_rows

#include <gif_lib.h>
#include <qrencode.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "fuzz/FuzzInputs.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

namespace fs = std::filesystem;
using testing::Segment;
using testing::Symbol;

// Seeds stay well under the fuzzers' input limit, so that mutation can still grow them.
constexpr std::size_t kLargestSeed = 512 * 1024;

struct NamedSymbol {
    std::string Name;
    Symbol Code;
};

void Write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Repeat(const std::string& unit, std::size_t times) {
    std::string s;
    for (std::size_t k = 0; k < times; ++k)
        s += unit;
    return s;
}

std::vector<NamedSymbol> MakeSymbols() {
    const std::string kanji = testing::Utf8ToShiftJis("漢字の読み取り");
    struct Case {
        const char* Name;
        std::vector<Segment> Segments;
    };
    const std::vector<Case> cases = {
        {"numeric", {{QR_MODE_NUM, "31415926535897932384626"}}},
        {"alnum", {{QR_MODE_AN, "HELLO VELMIRA $%*+-./:"}}},
        {"byte", {{QR_MODE_8, "Computer-made symbols, read exactly."}}},
        {"sjis-byte", {{QR_MODE_8, testing::Utf8ToShiftJis("ｶﾀｶﾅ and ひらがな")}}},
        {"kanji", {{QR_MODE_KANJI, kanji}}},
        {"mixed",
         {{QR_MODE_NUM, "2024"},
          {QR_MODE_AN, "QR-"},
          {QR_MODE_8, "mixed"},
          {QR_MODE_KANJI, kanji}}},
        {"eci",
         {{QR_MODE_8, "AB"},
          testing::EciHeader(26),
          {QR_MODE_8, "caf\xC3\xA9"},
          testing::EciHeader(20),
          {QR_MODE_KANJI, kanji},
          testing::EciHeader(899)}},
    };
    const int versions[] = {1, 2, 5, 7, 9, 10, 14, 21, 26, 27, 33, 40};
    const char levels[] = {'L', 'M', 'Q', 'H'};

    std::vector<NamedSymbol> symbols;
    int turn = 0;
    for (const int version : versions) {
        for (const Case& c : cases) {
            const char level = levels[turn++ % 4];
            if (auto s = testing::EncodeSegments(c.Segments, version, level)) {
                symbols.push_back(
                    {"v" + std::to_string(version) + "-" + level + "-" + c.Name, std::move(*s)});
            }
        }
        // A symbol filled with data rather than padding.
        const char level = levels[turn++ % 4];
        std::optional<Symbol> full;
        for (std::size_t n = 1;; n *= 2) {
            auto s = testing::EncodeString(Repeat("Velmira 0123 ", n), version, level);
            if (!s) break;
            full = std::move(s);
        }
        if (full) {
            symbols.push_back(
                {"v" + std::to_string(version) + "-" + level + "-full", std::move(*full)});
        }
    }
    return symbols;
}

void WriteBitmaps(const fs::path& dir, const std::vector<NamedSymbol>& symbols) {
    struct Drawing {
        int ModuleSize;
        int QuietZone;
    };
    const Drawing drawings[] = {{1, 4}, {2, 0}, {3, 1}};
    for (const NamedSymbol& s : symbols) {
        for (const auto [moduleSize, quietZone] : drawings) {
            const auto bmp = testing::DrawSymbol(s.Code, testing::Framed(moduleSize, quietZone));
            if (bmp.size() > kLargestSeed) continue;
            Write(dir / (s.Name + "-m" + std::to_string(moduleSize) + "-q" +
                         std::to_string(quietZone) + ".bmp"),
                  bmp);
        }
    }
    // Modules of a real number of pixels, as a resized picture shows them, for the scaled
    // sampler: each pixel shows the module under its centre.
    for (std::size_t k = 0; k < symbols.size(); k += 3) {
        const Symbol& code = symbols[k].Code;
        struct Pitch {
            double Pixels;
            const char* Name;
        };
        for (const Pitch pitch : {Pitch{1.25, "1.25"}, Pitch{2.5, "2.5"}}) {
            const auto bmp = testing::DrawSymbol(code, testing::Framed(pitch.Pixels, 2));
            if (bmp.size() > kLargestSeed) continue;
            Write(dir / (symbols[k].Name + "-p" + pitch.Name + ".bmp"), bmp);
        }
    }
    // Tiny pictures at the edges of the header's ranges, for mutation to start from.
    const auto light = [](int, int) { return testing::kWhite; };
    const auto dark = [](int, int) { return testing::kBlack; };
    Write(dir / "light-1x1.bmp", testing::MakeBmp24(1, 1, light));
    Write(dir / "dark-3x2.bmp", testing::MakeBmp24(3, 2, dark));
    Write(dir / "top-down-4x4.bmp", testing::MakeBmp24(4, 4, dark, true));
}

void WriteGrids(const fs::path& dir, const std::vector<NamedSymbol>& symbols) {
    for (const NamedSymbol& s : symbols) {
        Write(dir / (s.Name + ".grid"),
              WriteModuleGridInput(s.Code.Version, s.Code.Width, s.Code.Dark));
    }
}

// The bit streams of the symbols' data codewords, as the decoder itself reads them.
void WriteStreams(const fs::path& dir, const std::vector<NamedSymbol>& symbols) {
    QuietMessageBox port;
    ModuleAnalyzeImage decoder(port);
    for (const NamedSymbol& s : symbols) {
        try {
            if (decoder.AnalyzeBitmap(testing::DrawSymbol(s.Code, testing::Framed(2, 1))) == 0)
                continue;
        } catch (const DecodeError& error) {
            std::cerr << "velmira_fuzz_seeds: " << s.Name << " does not decode: " << error.what()
                      << "\n";
            continue;
        }
        const auto words = decoder.Context().DataCodewords.Elements();
        std::vector<std::uint8_t> codewords;
        for (const auto& w : words)
            codewords.push_back(static_cast<std::uint8_t>(w.Value()));
        Write(dir / (s.Name + ".bits"), WriteSegmentInput(s.Code.Version, codewords));
    }
}

// Pages in FuzzPageSymbols' layout: 2 to 6 symbols side by side with room between them, in
// each orientation and polarity, some on noise.
void WritePages(const fs::path& dir) {
    for (int count = 2; count <= 6; ++count) {
        for (int variant = 0; variant < 4; ++variant) {
            std::vector<std::uint8_t> page = {255, 200, static_cast<std::uint8_t>(count - 2)};
            for (int k = 0; k < count; ++k) {
                const int column = k % 3;
                const int row = k / 3;
                page.insert(page.end(),
                            {static_cast<std::uint8_t>(k * 3 + variant),
                             static_cast<std::uint8_t>(48 * variant + 40),
                             static_cast<std::uint8_t>(10 + 80 * column),
                             static_cast<std::uint8_t>(10 + 120 * row),
                             static_cast<std::uint8_t>(k + 4 * variant * (variant % 2)), 20, 250});
            }
            page.insert(page.end(), {static_cast<std::uint8_t>(variant * 20), 40, 1, 2});
            Write(dir / ("page-" + std::to_string(count) + "-" + std::to_string(variant)), page);
        }
    }
}

// Documents as QPdfWriter writes them and SVGs as written by hand: several symbols on several
// pages, a page of text, an embedded picture, a turned page. The pages are small (6 × 8 cm),
// so that an input is read in a fraction of a second under the sanitizers.
void WriteDocuments(const fs::path& pdfs, const fs::path& svgs,
                    const std::vector<NamedSymbol>& symbols) {
    using testing::PdfPage;
    using testing::SymbolOnPage;
    const auto on = [&](std::size_t k, double left, double top, double side, bool raster = false) {
        return SymbolOnPage{symbols[k % symbols.size()].Code, left, top, side, raster};
    };
    const std::vector<std::vector<PdfPage>> documents = {
        {{{on(0, 10, 40, 25)}, 10}},
        {{{on(1, 8, 4, 20), on(2, 38, 60, 12)}, 10}, {{}, 40}, {{on(3, 12, 30, 35)}, 20}},
        {{{on(4, 10, 20, 30, true)}, 6}},
        {{{on(5, 10, 40, 30)}, 6, true}},
    };
    for (std::size_t k = 0; k < documents.size(); ++k) {
        const QByteArray pdf = testing::WritePdf(documents[k], {60, 80});
        Write(pdfs / ("document-" + std::to_string(k) + ".pdf"),
              std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
    }
    for (std::size_t k = 0; k < 6 && k < symbols.size(); ++k) {
        const std::string svg =
            testing::WriteSvg(symbols[k].Code, k % 2 ? 2.5 : 1, 0, 0, k % 3 == 0);
        Write(svgs / (symbols[k].Name + ".svg"), std::vector<std::uint8_t>(svg.begin(), svg.end()));
    }
    // A label: text beside the symbol, drawn through Qt's font database.
    const std::string label =
        testing::WriteSvg(symbols[0].Code, 1, 0, 0, false,
                          "<text x=\"1\" y=\"3\" font-family=\"sans-serif\" font-size=\"3\">label "
                          "<tspan font-weight=\"bold\">4711</tspan></text>\n");
    Write(svgs / "label.svg", std::vector<std::uint8_t>(label.begin(), label.end()));
}

// A two-level picture as a GIF of giflib's: a table of black and white, its rows in order or
// interlaced, white transparent or not.
std::vector<std::uint8_t> WriteGif(const QImage& picture, bool interlaced, bool transparent) {
    std::vector<std::uint8_t> out;
    const auto append = [](GifFileType* gif, const GifByteType* bytes, int count) {
        auto& to = *static_cast<std::vector<std::uint8_t>*>(gif->UserData);
        to.insert(to.end(), bytes, bytes + count);
        return count;
    };
    int error = 0;
    GifFileType* gif = EGifOpen(&out, append, &error);
    if (!gif) throw std::runtime_error("giflib cannot write a GIF");
    GifColorType colours[] = {{0, 0, 0}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    const int width = picture.width();
    const int height = picture.height();
    bool written = EGifPutScreenDesc(gif, width, height, 1, 1, map) == GIF_OK;
    if (transparent) {
        const GifByteType control[] = {1, 0, 0, 1};  // transparent index 1, no delay
        written = written && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    written = written && EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr) == GIF_OK;
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass) {
        for (int y = interlaced ? starts[pass] : 0; written && y < height;
             y += interlaced ? steps[pass] : 1) {
            for (int x = 0; x < width; ++x)
                line[static_cast<std::size_t>(x)] = grey.constScanLine(y)[x] >= 128 ? 1 : 0;
            written = EGifPutLine(gif, line.data(), width) == GIF_OK;
        }
    }
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &error) != GIF_OK || !written) {
        throw std::runtime_error("giflib cannot write a GIF");
    }
    return out;
}

// Symbols as pictures in every format the full profile's loaders take: the BMP the test
// suite draws, and Qt's own PNG, JPEG, TIFF, WebP and BMP writers' files of it in colour, grey
// and one bit a pixel where the format has them, and giflib's GIFs.
void WritePictures(const fs::path& dir, const std::vector<NamedSymbol>& symbols) {
    const auto saved = [](const QImage& picture, const char* format, int quality = -1) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!picture.save(&buffer, format, quality)) {
            throw std::runtime_error(std::string("Qt cannot write ") + format);
        }
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    for (std::size_t k = 0; k < symbols.size() && k < 6; ++k) {
        const std::string name = symbols[k].Name;
        const auto bmp = testing::DrawSymbol(symbols[k].Code, testing::Framed(2, 4));
        Write(dir / (name + ".bmp"), bmp);
        const QImage picture = QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        const QImage bits = picture.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
        Write(dir / (name + ".png"), saved(k % 2 ? grey : picture, "PNG"));
        Write(dir / (name + "-1bit.png"), saved(bits, "PNG"));
        Write(dir / (name + ".jpg"), saved(k % 2 ? grey : picture, "JPEG", 85));
        Write(dir / (name + ".tif"), saved(k % 2 ? grey : picture, "TIFF"));
        Write(dir / (name + "-1bit.tif"), saved(bits, "TIFF"));
        Write(dir / (name + "-1bit.bmp"), saved(bits, "BMP"));
        Write(dir / (name + ".webp"), saved(picture, "WEBP", k % 2 ? 100 : 80));
        Write(dir / (name + ".gif"), WriteGif(picture, k % 2 == 1, k % 3 == 2));
    }
}

}  // namespace

}  // namespace velmira::fuzz

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    using namespace velmira::fuzz;
    if (argc != 2) {
        std::cerr << "usage: velmira_fuzz_seeds DIR\n";
        return 2;
    }
    const fs::path root = argv[1];
    for (const char* target : {"analyze_image", "module_grid", "segments", "page_symbols",
                               "pdf_document", "svg_document", "picture_rows"})
        fs::create_directories(root / target);
    const auto symbols = MakeSymbols();
    WriteBitmaps(root / "analyze_image", symbols);
    WriteGrids(root / "module_grid", symbols);
    WriteStreams(root / "segments", symbols);
    WritePages(root / "page_symbols");
    WriteDocuments(root / "pdf_document", root / "svg_document", symbols);
    WritePictures(root / "picture_rows", symbols);
    std::cout << "velmira_fuzz_seeds: " << symbols.size() << " symbols into " << root.string()
              << "\n";
    return 0;
}

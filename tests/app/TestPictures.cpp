#include "tests/app/TestPictures.h"

#include <QBuffer>
#include <QFile>
#include <stdexcept>

#include "picture/QtPicture.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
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

QImage Utf8SymbolPicture(const std::string& utf8) {
    for (int version = 1; version <= 40; ++version) {
        if (const auto symbol = EncodeSegments({{QR_MODE_8, utf8}}, version, 'M')) {
            return picture::LoadPicture(DrawSymbol(*symbol, Framed(4, 4)));
        }
    }
    throw std::invalid_argument("no version holds the text " + utf8);
}

QImage DamagedSymbolPicture(const std::string& text,
                            const std::vector<std::pair<int, int>>& flipped) {
    Symbol symbol = Encode(text, 2, 'M');
    for (const auto& [col, row] : flipped) {
        std::uint8_t& module = symbol.Dark.at(static_cast<std::size_t>(row) * symbol.Width + col);
        module = module != 0 ? 0 : 1;
    }
    return picture::LoadPicture(DrawSymbol(symbol, Framed(4, 4)));
}

namespace {

// Function modules of version 2 (ISO/IEC 18004, 6.3): the finders with their separators and
// the format information beside them, the timing patterns, the alignment pattern round
// (18, 18).
bool IsFunctionModuleOfVersion2(int col, int row) {
    constexpr int kSide = 25;
    const bool nearTop = row <= 8;
    const bool nearLeft = col <= 8;
    if (nearTop && (nearLeft || col >= kSide - 8)) return true;
    if (nearLeft && row >= kSide - 8) return true;
    if (row == 6 || col == 6) return true;
    return col >= 16 && col <= 20 && row >= 16 && row <= 20;
}

// The module that holds the most significant bit of each codeword of a version 2 symbol, in
// the placement of 7.7.3: two columns at a time from the right, up then down, skipping the
// vertical timing pattern.
std::vector<std::pair<int, int>> FirstModuleOfEachCodeword() {
    constexpr int kSide = 25;
    std::vector<std::pair<int, int>> modules;
    int bit = 0;
    bool upward = true;
    for (int right = kSide - 1; right > 0; right -= 2) {
        if (right == 6) right = 5;
        for (int step = 0; step < kSide; ++step) {
            const int row = upward ? kSide - 1 - step : step;
            for (const int col : {right, right - 1}) {
                if (IsFunctionModuleOfVersion2(col, row)) continue;
                if (bit % 8 == 0) modules.emplace_back(col, row);
                ++bit;
            }
        }
        upward = !upward;
    }
    return modules;
}

// One module in each of the given codewords.
std::vector<std::pair<int, int>> ModulesOfCodewords(int first, int count) {
    const std::vector<std::pair<int, int>> all = FirstModuleOfEachCodeword();
    return {all.begin() + first, all.begin() + first + count};
}

}  // namespace

// After the first codewords, which hold the mode and the character count, so that the text
// is still read, only wrongly.
std::vector<std::pair<int, int>> CorrectableDamage() {
    return ModulesOfCodewords(4, 3);
}

std::vector<std::pair<int, int>> UncorrectableDamage() {
    return ModulesOfCodewords(3, 10);
}

namespace {

QRect BoxOf(const Symbol& symbol, const Placement& at) {
    const int side = static_cast<int>(symbol.Width * at.Pitch);
    return {static_cast<int>(at.Left), static_cast<int>(at.Top), side, side};
}

}  // namespace

SymbolPage ThreeSymbolPage() {
    Page page(900, 700, kPaper);
    page.Text(30, 20, 870, 3, kInk);
    page.Fill(30, 90, 870, 92, kInk);  // a rule under the heading
    page.Text(330, 130, 870, 6, kInk);
    page.Fill(560, 400, 860, 660, kNavy);  // a photo-like block
    SymbolPage made;
    const struct {
        const char* Text;
        int Version;
        double Left, Top, Pitch;
    } symbols[] = {
        {"https://example.org/velmira/first", 3, 40, 120, 4},
        {"SECOND SYMBOL 2", 2, 330, 290, 5},
        {"三つ目のシンボル", 4, 40, 420, 3},
    };
    for (const auto& s : symbols) {
        const std::string bytes =
            s.Text[0] == 'h' || s.Text[0] == 'S' ? std::string(s.Text) : Utf8ToShiftJis(s.Text);
        const auto symbol = EncodeString(bytes, s.Version, 'M', QR_MODE_KANJI);
        if (!symbol) throw std::invalid_argument(std::string("no room for ") + s.Text);
        const Placement at = OnPage(s.Left, s.Top, s.Pitch);
        page.Draw(*symbol, at);
        made.Texts.emplace_back(s.Text);
        made.Symbols.push_back(BoxOf(*symbol, at));
    }
    made.Picture = picture::LoadPicture(page.Bmp());
    return made;
}

SymbolPage ZoomedScreenshot() {
    Page page(640, 420, kPaper);
    page.Text(20, 16, 620, 3, kInk);
    page.Fill(20, 80, 620, 81, kInk);
    page.Text(260, 110, 620, 9, kInk);
    const std::string text = "https://example.org/velmira?zoom=125";
    const Symbol symbol = Encode(text, 3, 'M');
    Placement at = OnPage(40, 110, 3.75);
    at.Sample = Sampling::Area;
    page.Draw(symbol, at);
    SymbolPage made;
    made.Texts = {text};
    made.Symbols = {BoxOf(symbol, at)};
    made.Picture = picture::LoadPicture(page.Bmp());
    return made;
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

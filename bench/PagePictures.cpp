#include "bench/PagePictures.h"

#include <algorithm>
#include <stdexcept>

#include "tests/support/Canvas.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::bench {

namespace {

using testing::Canvas;
using testing::kWhite;
using testing::Rgb;

constexpr Rgb kInk{30, 30, 40};
constexpr Rgb kPanel{232, 236, 242};
constexpr Rgb kBar{40, 70, 140};

void Fill(Canvas& canvas, int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = std::max(0, y0); y < std::min(canvas.Height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(canvas.Width(), x1); ++x)
            canvas.Set(x, y, colour);
    }
}

// Lines of text-like glyphs, `size` px high on a pitch of 1.5 × size, between x0 and x1.
void TextLines(Canvas& canvas, int x0, int y0, int x1, int y1, int size, Rgb colour) {
    unsigned seed = static_cast<unsigned>(x0 * 31 + y0 * 17 + 7);
    const int pitch = size * 3 / 2;
    for (int top = y0; top + size <= y1; top += pitch) {
        for (int x = x0; x < x1;) {
            seed = seed * 1103515245u + 12345u;
            const int glyph = size / 3 + static_cast<int>((seed >> 16) % (size / 2 + 1));
            const int height = size / 2 + static_cast<int>((seed >> 8) % (size / 2 + 1));
            Fill(canvas, x, top + size - height, std::min(x1, x + glyph), top + size, colour);
            x += glyph + size / 6 + 1 + ((seed >> 20) % 5 == 0 ? size / 2 : 0);
        }
    }
}

// A box as a window or a form field draws it: a frame of `line` px round a filled inside.
void Box(Canvas& canvas, int x0, int y0, int x1, int y1, int line, Rgb frame, Rgb inside) {
    Fill(canvas, x0, y0, x1, y1, frame);
    Fill(canvas, x0 + line, y0 + line, x1 - line, y1 - line, inside);
}

testing::Symbol Make(const std::string& text, int version) {
    const auto symbol = testing::EncodeString(text, version, kLevel);
    if (!symbol) throw std::runtime_error("libqrencode cannot make a page symbol");
    return *symbol;
}

void Put(Canvas& canvas, const testing::Symbol& s, double pitch, int left, int top) {
    testing::Placement at;
    at.Pitch = pitch;
    at.Left = left;
    at.Top = top;
    at.QuietModules = kQuietZone;
    testing::DrawSymbol(canvas, s, at);
}

PagePicture Finish(std::string name, std::vector<std::string> texts, const Canvas& canvas) {
    PagePicture p;
    p.Name = std::move(name);
    p.Texts = std::move(texts);
    p.Bmp = canvas.Bmp24();
    p.Grey = GreyFromBmp(p.Bmp);
    return p;
}

PagePicture Page1000() {
    const std::string text =
        "https://velmira.example/invoice/2024-0613?customer=40217&total=1289.50";
    Canvas canvas(1000, 1000);
    TextLines(canvas, 60, 50, 940, 330, 14, kInk);
    // 57 modules at 5 px beside a column of text.
    const testing::Symbol s = Make(text, 10);
    TextLines(canvas, 60, 360, 560, 700, 14, kInk);
    Put(canvas, s, 5, 620, 370);
    TextLines(canvas, 60, 720, 940, 960, 14, kInk);
    return Finish("page1000", {text}, canvas);
}

PagePicture Screen1080() {
    const std::vector<std::string> texts = {
        "HTTPS://VELMIRA.EXAMPLE/LOGIN/7F3A", "WIFI:S:Velmira Office;T:WPA;P:correct horse;;",
        "BEGIN:VCARD VERSION:3.0 N:Tanaka;Yui TEL:+81-3-5555-0100 "
        "EMAIL:yui@velmira.example END:VCARD"};
    Canvas canvas(1920, 1080, {248, 248, 250});
    Fill(canvas, 0, 0, 1920, 48, kBar);  // title bar
    TextLines(canvas, 20, 16, 600, 32, 12, kWhite);
    Box(canvas, 0, 48, 300, 1080, 1, {200, 200, 210}, kPanel);  // side bar
    TextLines(canvas, 20, 80, 280, 1040, 12, kInk);
    Box(canvas, 340, 90, 1180, 600, 2, {180, 180, 190}, kWhite);  // a card of text
    TextLines(canvas, 370, 120, 1150, 570, 13, kInk);
    Put(canvas, Make(texts[0], 2), 6, 1260, 110);  // 25 modules
    Put(canvas, Make(texts[1], 5), 4, 1600, 110);  // 37 modules
    Box(canvas, 340, 640, 1880, 1040, 2, {180, 180, 190}, kWhite);
    TextLines(canvas, 370, 670, 1300, 1010, 13, kInk);
    Put(canvas, Make(texts[2], 7), 5, 1450, 700);  // 45 modules
    return Finish("screen1080", texts, canvas);
}

PagePicture A4() {
    const std::string text = "https://velmira.example/ticket/7731-0042-1187";
    Canvas canvas(2480, 3508);
    TextLines(canvas, 240, 300, 2240, 1500, 40, kInk);
    TextLines(canvas, 240, 1560, 1700, 2100, 40, kInk);
    // 37 modules at 10 px, about a 3.1 cm square at 300 dpi.
    Put(canvas, Make(text, 5), 10, 1820, 1600);
    TextLines(canvas, 240, 2180, 2240, 3200, 40, kInk);
    return Finish("a4-300dpi", {text}, canvas);
}

}  // namespace

std::vector<PagePicture> MakePagePictures() {
    std::vector<PagePicture> pages;
    pages.push_back(Page1000());
    pages.push_back(Screen1080());
    pages.push_back(A4());
    return pages;
}

}  // namespace velmira::bench

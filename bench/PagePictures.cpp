#include "bench/PagePictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <utility>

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

// A point of the picture and the point of a plane it shows.
using Point = std::pair<double, double>;

// The projective transform that takes the four points `from` to `to`, as the nine entries of
// its matrix row by row: the 8 × 8 linear system of the four pairs, solved by Gaussian
// elimination with partial pivoting.
std::array<double, 9> Homography(const std::array<Point, 4>& from, const std::array<Point, 4>& to) {
    std::array<std::array<double, 9>, 8> rows{};
    for (int i = 0; i < 4; ++i) {
        const auto [x, y] = from[i];
        const auto [u, v] = to[i];
        rows[2 * i] = {x, y, 1, 0, 0, 0, -u * x, -u * y, u};
        rows[2 * i + 1] = {0, 0, 0, x, y, 1, -v * x, -v * y, v};
    }
    for (int c = 0; c < 8; ++c) {
        int pivot = c;
        for (int r = c + 1; r < 8; ++r) {
            if (std::abs(rows[r][c]) > std::abs(rows[pivot][c])) pivot = r;
        }
        std::swap(rows[c], rows[pivot]);
        for (int r = 0; r < 8; ++r) {
            if (r == c) continue;
            const double f = rows[r][c] / rows[c][c];
            for (int k = c; k < 9; ++k)
                rows[r][k] -= f * rows[c][k];
        }
    }
    std::array<double, 9> h{};
    for (int i = 0; i < 8; ++i)
        h[i] = rows[i][8] / rows[i][i];
    h[8] = 1;
    return h;
}

// A phone's photograph of a poster: one version 6 symbol among lines of text on a sheet that
// the camera sees from below and to the side (the symbol's square a quadrilateral whose sides
// differ by a sixth), lit more from the right, with sensor noise, on a darker wall. Drawn
// by following each pixel back to the poster's plane, in modules from the symbol's corner.
PagePicture PhonePhotograph(std::string name, int width, int height) {
    const std::string text = "https://velmira.example/poster/" + name + "?seat=14F&gate=B7";
    const testing::Symbol s = Make(text, 6);
    const double n = s.Width;
    // The symbol's corners in the picture, in picture heights from its centre.
    constexpr std::array<Point, 4> kCorners = {
        {{-0.16, -0.17}, {0.15, -0.13}, {0.14, 0.14}, {-0.18, 0.12}}};
    std::array<Point, 4> picture{};
    for (int i = 0; i < 4; ++i) {
        picture[i] = {width / 2.0 + kCorners[i].first * height,
                      height / 2.0 + kCorners[i].second * height};
    }
    const auto h = Homography(picture, {{{0, 0}, {n, 0}, {n, n}, {0, n}}});
    constexpr double kMargin = 14;  // the poster beyond the symbol, in modules
    constexpr double kQuiet = kQuietZone;
    Canvas canvas(width, height);
    std::uint32_t noise = 2463534242u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double w = h[6] * x + h[7] * y + h[8];
            const double u = (h[0] * x + h[1] * y + h[2]) / w;
            const double v = (h[3] * x + h[4] * y + h[5]) / w;
            double light = 95;  // the wall
            if (u >= -kMargin && v >= -kMargin && u < n + kMargin && v < n + kMargin) {
                light = 228;
                if (u >= 0 && v >= 0 && u < n && v < n) {
                    if (s.IsDark(static_cast<int>(u), static_cast<int>(v))) light = 35;
                } else if (u < -kQuiet || v < -kQuiet || u >= n + kQuiet || v >= n + kQuiet) {
                    // Text lines a module high on a pitch of two, words of 3 to 8 modules.
                    const double line = std::floor((v + kMargin) / 2);
                    const auto word = static_cast<std::uint32_t>(std::floor((u + kMargin) / 5));
                    const std::uint32_t hash =
                        (static_cast<std::uint32_t>(line) * 2654435761u) ^ (word * 40503u);
                    const double inWord = std::fmod(u + kMargin, 5.0);
                    if (v + kMargin - 2 * line < 1 && inWord < 3 + hash % 3) light = 60;
                }
            }
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            light *= 0.72 + 0.28 * x / width;
            light += static_cast<int>(noise % 13) - 6;
            const auto grey = static_cast<std::uint8_t>(std::clamp(light, 0.0, 255.0));
            canvas.Set(x, y, {grey, grey, grey});
        }
    }
    return Finish(std::move(name), {text}, canvas);
}

}  // namespace

std::vector<PagePicture> MakePhonePictures() {
    std::vector<PagePicture> photos;
    photos.push_back(PhonePhotograph("phone12mp", 4000, 3000));
    photos.push_back(PhonePhotograph("phone48mp", 8000, 6000));
    return photos;
}

std::vector<PagePicture> MakePagePictures() {
    std::vector<PagePicture> pages;
    pages.push_back(Page1000());
    pages.push_back(Screen1080());
    pages.push_back(A4());
    return pages;
}

}  // namespace velmira::bench

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing {

// How a symbol lies on a page: its box's top-left pixel corner, pixels a module (any real
// number), the quarter turns clockwise, whether it is seen mirrored (left to right, before
// the turn), and its colours. Averaged pixels take the share of dark area they cover, as a
// bilinear or area zoom leaves grey edges; otherwise a pixel is the module under its centre.
struct Placement {
    double Left = 0;
    double Top = 0;
    double Pitch = 4;
    int Orientation = 0;
    bool Mirrored = false;
    Rgb Dark = kBlack;
    Rgb Light = kWhite;
    bool Averaged = false;
};

// Where the symbol's own point (u, v), in modules from its top-left corner, lands on the
// page: mirrored first, then turned clockwise within its N × N box.
std::array<double, 2> OwnToPage(const Placement& p, int n, double u, double v);

// The inverse: whether the symbol's own module under page point (x, y) is dark; false
// outside the symbol.
bool DarkAt(const Symbol& s, const Placement& p, double x, double y);

// A page of RGB pixels, drawn on and turned into a BMP.
class Page {
public:
    Page(int width, int height, Rgb background);

    void Fill(int x0, int y0, int x1, int y1, Rgb colour);
    // Lines of text-like dark blocks ("words" of "glyphs") between x0 and x1, 18 px a line.
    void Text(int x0, int y0, int x1, int lines, Rgb colour);
    // The symbol with a quiet zone of four modules in its light colour.
    void Draw(const Symbol& s, const Placement& p);

    std::vector<std::uint8_t> Bmp() const;

private:
    Rgb& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};

}  // namespace velmira::testing

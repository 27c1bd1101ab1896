#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/Canvas.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing {

// Colours of the pages people read symbols from: print, a brand's navy on cream, and a dark
// mode's light modules on its dark page.
inline constexpr Rgb kInk{0, 0, 0};
inline constexpr Rgb kPaper{255, 255, 255};
inline constexpr Rgb kNavy{20, 30, 110};
inline constexpr Rgb kCream{250, 240, 205};
inline constexpr Rgb kDarkMode{32, 33, 36};
inline constexpr Rgb kLightModule{232, 234, 237};

// libqrencode's symbol of `text` at exactly `version`; throws when the text does not fit.
Symbol Encode(const std::string& text, int version, char level);

// A symbol's placement on a page: its turned top-left corner at (left, top), `pitch` pixels
// a module, whole or not, and the four light modules round it that a page leaves a symbol.
Placement OnPage(double left, double top, double pitch);

// A page of a document or a screenshot: text-like lines, rules and boxes on a canvas, and
// symbols drawn on it with DrawSymbol.
class Page {
public:
    Page(int width, int height, Rgb background);

    // The box [x0, x1) × [y0, y1), clipped to the page: a rule, a frame's edge, a photo.
    void Fill(int x0, int y0, int x1, int y1, Rgb colour);
    // Lines of text-like dark blocks ("words" of "glyphs") between x0 and x1, 18 px a line.
    void Text(int x0, int y0, int x1, int lines, Rgb colour);
    // The symbol where and as the placement says, its quiet zone included.
    void Draw(const SymbolModules& modules, const Placement& placement);

    const Canvas& Pixels() const { return canvas_; }
    Canvas& Pixels() { return canvas_; }
    std::vector<std::uint8_t> Bmp() const { return canvas_.Bmp24(); }

private:
    Canvas canvas_;
};

}  // namespace velmira::testing

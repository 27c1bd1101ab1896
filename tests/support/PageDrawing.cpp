/*
 * Composes page-like pictures for tests: filled boxes, imitation text and symbols on one Canvas.
 * Page paints in call order, so whatever comes later covers what was there, including the quiet
 * zone that Draw adds round a symbol. Encode and OnPage prepare what Draw takes.
 */
#include "tests/support/PageDrawing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace velmira::testing {

Symbol Encode(const std::string& text, int version, char level) {
    auto s = EncodeString(text, version, level);
    if (!s) throw std::runtime_error("text does not fit version " + std::to_string(version));
    return *s;
}

// left and top are the symbol's corner, not the quiet zone's: at left 100 and pitch 3, the light
// margin starts at 88.
Placement OnPage(double left, double top, double pitch) {
    Placement at;
    at.Left = left;
    at.Top = top;
    at.Pitch = pitch;
    at.QuietModules = 4;
    return at;
}

Page::Page(int width, int height, Rgb background) : canvas_(width, height, background) {}

void Page::Fill(int x0, int y0, int x1, int y1, Rgb colour) {
    // The bounds are clamped before looping, and an empty or reversed box paints nothing.
    for (int y = std::max(0, y0); y < std::min(canvas_.Height(), y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(canvas_.Width(), x1); ++x)
            canvas_.Set(x, y, colour);
    }
}

void Page::Text(int x0, int y0, int x1, int lines, Rgb colour) {
    // Seeded by position, so a block looks the same in each run.
    unsigned seed = static_cast<unsigned>(x0 * 31 + y0 * 17 + 7);
    for (int line = 0; line < lines; ++line) {
        const int top = y0 + line * 18;
        for (int x = x0; x < x1;) {
            seed = seed * 1103515245u + 12345u;
            const int glyph = 3 + static_cast<int>((seed >> 16) % 7);
            const int height = 6 + static_cast<int>((seed >> 8) % 6);
            // Blocks stand on a common baseline 12 pixels below the line's top, 6 to 11 high, and
            // the last one is cut at x1.
            Fill(x, top + 12 - height, std::min(x1, x + glyph), top + 12, colour);
            x += glyph + 2 + ((seed >> 20) % 5 == 0 ? 6 : 0);
        }
    }
}

void Page::Draw(const SymbolModules& modules, const Placement& placement) {
    DrawSymbol(canvas_, modules, placement);
}

}  // namespace velmira::testing

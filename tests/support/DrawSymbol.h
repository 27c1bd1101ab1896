#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "tests/support/Canvas.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing {

// The modules of a symbol, or of any grid of modules a test makes up: cols × rows, row by row,
// 1 dark and 0 light.
struct SymbolModules {
    int Cols = 0;
    int Rows = 0;
    std::vector<std::uint8_t> Dark;

    // Not explicit: a libqrencode symbol is drawn as it is.
    SymbolModules(const Symbol& symbol);
    SymbolModules(int cols, int rows, const std::function<bool(int col, int row)>& dark);

    bool IsDark(int col, int row) const {
        return Dark[static_cast<std::size_t>(row) * Cols + col] != 0;
    }
};

// How a pixel shows the modules it covers.
enum class Sampling {
    Nearest,  // the module under the pixel's centre, as a resized picture without smoothing
    Area,     // the share of the pixel that dark modules cover, as grey between the colours
};

// Whether dark modules are drawn in the dark colour (the usual symbol) or in the light one
// (a reversed symbol, light on dark, its quiet zone dark too).
enum class Polarity { DarkOnLight, LightOnDark };

// Where and how DrawSymbol puts the modules on a canvas.
struct Placement {
    double Pitch = 1;  // pixels a module, whole or not
    // The symbol's top-left corner on the canvas, in pixels, whole or not.
    double Left = 0;
    double Top = 0;
    // The canvas of the picture DrawSymbol makes; 0 leaves after the symbol as much room as
    // Left (or Top) leaves before it, to the whole pixel below.
    int CanvasWidth = 0;
    int CanvasHeight = 0;
    // Light modules painted round the symbol on a canvas it shares (a canvas of its own is
    // filled with their colour anyway).
    int QuietModules = 0;
    Sampling Sample = Sampling::Nearest;
    Polarity Shade = Polarity::DarkOnLight;
    Rgb Dark = kBlack;
    Rgb Light = kWhite;
    // The symbol is mirrored left to right first, if asked, then turned clockwise by
    // 0, 90, 180 or 270 degrees; Left and Top place the turned symbol.
    bool Mirrored = false;
    int TurnDegrees = 0;
    RowOrder Rows = RowOrder::BottomUp;  // of the BMP file DrawSymbol returns
};

// Where the own point (u, v) of a symbol of cols × rows modules, in modules from its own
// top-left corner, lands on the canvas in pixels, as DrawSymbol places it: a test's expected
// corners and centres.
std::array<double, 2> SymbolToCanvas(const Placement& placement, int cols, int rows, double u,
                                     double v);

// `pitch` pixels a module, whole or not, inside a quiet zone of `quietModules` light modules
// that the canvas ends with.
Placement Framed(double pitch, int quietModules);

// The symbol on a canvas of its own, as the 24-bit BMP file the decoder reads.
std::vector<std::uint8_t> DrawSymbol(const SymbolModules& modules, const Placement& placement);

// The same picture before it becomes a file, for a test that paints more on it or wants it
// as a PNG.
Canvas SymbolCanvas(const SymbolModules& modules, const Placement& placement);

// Paints the symbol (and its quiet zone) onto a canvas that may hold more, such as a page of
// several symbols; what falls outside the canvas is left out.
void DrawSymbol(Canvas& canvas, const SymbolModules& modules, const Placement& placement);

}  // namespace velmira::testing

/*
 * Renders a grid of modules onto a Canvas at a pitch and position that need not be whole pixels.
 * DrawSymbol first bakes the mirror and the turn into a new grid with Oriented, so both painters
 * handle only upright grids. It then paints the quiet zone and the symbol with the chosen
 * sampling. SymbolCanvas sizes and fills a canvas before drawing, and the byte-returning
 * DrawSymbol turns that into a BMP. SymbolToCanvas shares TurnedPoint with the drawing, so the
 * points a test expects follow the same geometry as the pixels.
 */
#include "tests/support/DrawSymbol.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace velmira::testing {

namespace {

// The point (u, v) of a cols × rows grid, in modules from its own top-left corner, in the
// box the mirrored and turned grid fills, in modules from that box's top-left corner.
std::array<double, 2> TurnedPoint(bool mirrored, int turnDegrees, int cols, int rows, double u,
                                  double v) {
    if (turnDegrees % 90 != 0) throw std::invalid_argument("turns are whole quarters");
    // The mirror comes before the turn; swapping them would give another picture for 90 and 270
    // degrees.
    if (mirrored) u = cols - u;
    double height = rows;
    // Negative turns are normalised, so -90 counts as three clockwise quarters. On a grid of 3
    // columns and 2 rows, one quarter takes (0, 0) to (2, 0), the top right of a box now 2 wide
    // and 3 high.
    for (int k = 0; k < ((turnDegrees % 360) + 360) % 360 / 90; ++k) {
        // A quarter turn clockwise: the left edge becomes the top, the top the right edge.
        const double turned = height - v;
        v = u;
        u = turned;
        // Each quarter swaps the box's sides, and the next one must subtract from the new height.
        height = height == rows ? cols : rows;
    }
    return {u, v};
}

// The modules as they stand on the canvas: each module's centre taken where the mirror and
// the turn bring it.
SymbolModules Oriented(const SymbolModules& m, bool mirrored, int turnDegrees) {
    const bool across = ((turnDegrees % 180) + 180) % 180 == 90;
    SymbolModules out(across ? m.Rows : m.Cols, across ? m.Cols : m.Rows,
                      [](int, int) { return false; });
    for (int r = 0; r < m.Rows; ++r) {
        for (int c = 0; c < m.Cols; ++c) {
            // Centres stay clear of the grid lines, so floor() finds exactly one cell. With 3
            // columns and 2 rows turned by 90 degrees, module (0, 0) goes from (0.5, 0.5) to (1.5,
            // 0.5), column 1 of row 0; its corner would land at 2, past the last column.
            const auto [u, v] =
                TurnedPoint(mirrored, turnDegrees, m.Cols, m.Rows, c + 0.5, r + 0.5);
            out.Dark[static_cast<std::size_t>(std::floor(v)) * out.Cols +
                     static_cast<std::size_t>(std::floor(u))] =
                m.Dark[static_cast<std::size_t>(r) * m.Cols + c];
        }
    }
    return out;
}

// For each of `pixels` pixels along an axis, the module under its centre, -1 off the symbol.
std::vector<int> NearestModules(int pixels, double start, double pitch, int modules) {
    std::vector<int> index(static_cast<std::size_t>(std::max(pixels, 0)), -1);
    for (int p = 0; p < pixels; ++p) {
        // At a pitch of 1.5 from 0, pixels 0 to 5 show modules 0, 1, 1, 2, 3, 3. floor() rather
        // than a plain cast keeps a pixel just before the start at -1 instead of pulling it into
        // module 0.
        const int m = static_cast<int>(std::floor((p + 0.5 - start) / pitch));
        if (m >= 0 && m < modules) index[static_cast<std::size_t>(p)] = m;
    }
    return index;
}

// How much of pixel [p, p + 1) module m covers along an axis.
double Overlap(int p, double start, double pitch, int m) {
    // At a pitch of 1.5 from 0, pixel 1 is half covered by module 0 and half by module 1. Without
    // contact the difference is negative or zero and the result is 0.
    const double from = std::max<double>(p, start + m * pitch);
    const double to = std::min<double>(p + 1, start + (m + 1) * pitch);
    return std::max(0.0, to - from);
}

// share runs from 0 for all light to 1 for all dark: a quarter of black on white gives 255 -
// 63.75, rounded to 191. The channel difference is taken as int, so it may be negative.
std::uint8_t Mix(std::uint8_t light, std::uint8_t dark, double share) {
    return static_cast<std::uint8_t>(std::lround(light + share * (dark - light)));
}

// Visits only the pixels the grid touches, clipped to the canvas, and sums the dark area in each.
// Pixels are replaced, not blended, so one on the edge loses what the canvas held before.
void PaintArea(Canvas& canvas, const SymbolModules& m, const Placement& at, Rgb ink, Rgb paper) {
    const double right = at.Left + m.Cols * at.Pitch;
    const double bottom = at.Top + m.Rows * at.Pitch;
    const int x0 = std::max(0, static_cast<int>(std::floor(at.Left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(at.Top)));
    const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(right)));
    const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y) {
        const int r0 = std::max(0, static_cast<int>(std::floor((y - at.Top) / at.Pitch)));
        // The last row may merely touch the pixel's lower edge; Overlap then adds 0, so including
        // it does no harm.
        const int r1 =
            std::min(m.Rows - 1, static_cast<int>(std::floor((y + 1 - at.Top) / at.Pitch)));
        for (int x = x0; x < x1; ++x) {
            const int c0 = std::max(0, static_cast<int>(std::floor((x - at.Left) / at.Pitch)));
            const int c1 =
                std::min(m.Cols - 1, static_cast<int>(std::floor((x + 1 - at.Left) / at.Pitch)));
            double dark = 0;
            for (int r = r0; r <= r1; ++r) {
                const double h = Overlap(y, at.Top, at.Pitch, r);
                for (int c = c0; c <= c1; ++c) {
                    // Height times width is the covered share, because a pixel has an area of 1.
                    if (m.IsDark(c, r)) dark += h * Overlap(x, at.Left, at.Pitch, c);
                }
            }
            // What of the pixel lies off the symbol is quiet zone, light.
            canvas.Set(
                x, y,
                {Mix(paper.R, ink.R, dark), Mix(paper.G, ink.G, dark), Mix(paper.B, ink.B, dark)});
        }
    }
}

// Column and row lookups are independent, so each axis is worked out once instead of for each
// pixel. Pixels whose centre lies off the grid keep what the canvas already holds.
void PaintNearest(Canvas& canvas, const SymbolModules& m, const Placement& at, Rgb ink, Rgb paper) {
    const std::vector<int> cols = NearestModules(canvas.Width(), at.Left, at.Pitch, m.Cols);
    const std::vector<int> rows = NearestModules(canvas.Height(), at.Top, at.Pitch, m.Rows);
    for (int y = 0; y < canvas.Height(); ++y) {
        const int r = rows[static_cast<std::size_t>(y)];
        if (r < 0) continue;
        for (int x = 0; x < canvas.Width(); ++x) {
            const int c = cols[static_cast<std::size_t>(x)];
            if (c >= 0) canvas.Set(x, y, m.IsDark(c, r) ? ink : paper);
        }
    }
}

}  // namespace

SymbolModules::SymbolModules(const Symbol& symbol)
    : Cols(symbol.Width), Rows(symbol.Width), Dark(symbol.Dark) {}

// Asks dark once for each module, row by row, with the column as its first argument.
SymbolModules::SymbolModules(int cols, int rows, const std::function<bool(int, int)>& dark)
    : Cols(cols), Rows(rows), Dark(static_cast<std::size_t>(cols) * rows) {
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c)
            Dark[static_cast<std::size_t>(r) * cols + c] = dark(c, r) ? 1 : 0;
    }
}

// cols and rows are the sizes before the turn. For 21 × 21 modules turned by 90 degrees at pitch 4
// and corner (10, 10), the symbol's own (0, 0) lands at (94, 10).
std::array<double, 2> SymbolToCanvas(const Placement& placement, int cols, int rows, double u,
                                     double v) {
    const auto [x, y] = TurnedPoint(placement.Mirrored, placement.TurnDegrees, cols, rows, u, v);
    return {placement.Left + x * placement.Pitch, placement.Top + y * placement.Pitch};
}

Placement Framed(double pitch, int quietModules) {
    Placement at;
    at.Pitch = pitch;
    at.Left = at.Top = quietModules * pitch;
    at.QuietModules = quietModules;
    return at;
}

void DrawSymbol(Canvas& canvas, const SymbolModules& modules, const Placement& placement) {
    // Written as a negation so that NaN is refused as well; both painters divide by the pitch.
    if (!(placement.Pitch > 0)) throw std::invalid_argument("a module needs a positive pitch");
    const SymbolModules m = Oriented(modules, placement.Mirrored, placement.TurnDegrees);
    const bool reversed = placement.Shade == Polarity::LightOnDark;
    // Reversing swaps only the colours, so the grid's dark flags keep their meaning and the quiet
    // zone, painted as paper, turns dark too.
    const Rgb ink = reversed ? placement.Light : placement.Dark;
    const Rgb paper = reversed ? placement.Dark : placement.Light;
    if (placement.QuietModules > 0) {
        // The quiet zone first, as light modules round the symbol; the symbol paints over it.
        const int q = placement.QuietModules;
        // The zone is sized from the oriented grid, so it fits a turned symbol that is not square.
        // Its corner moves out by q modules, and the painters ignore the copied mirror and turn.
        Placement zone = placement;
        zone.Left -= q * placement.Pitch;
        zone.Top -= q * placement.Pitch;
        const SymbolModules light(m.Cols + 2 * q, m.Rows + 2 * q, [](int, int) { return false; });
        if (placement.Sample == Sampling::Area) {
            PaintArea(canvas, light, zone, ink, paper);
        } else {
            PaintNearest(canvas, light, zone, ink, paper);
        }
    }
    if (placement.Sample == Sampling::Area) {
        PaintArea(canvas, m, placement, ink, paper);
    } else {
        PaintNearest(canvas, m, placement, ink, paper);
    }
}

Canvas SymbolCanvas(const SymbolModules& modules, const Placement& placement) {
    const bool across = ((placement.TurnDegrees % 180) + 180) % 180 == 90;
    const int cols = across ? modules.Rows : modules.Cols;
    const int rows = across ? modules.Cols : modules.Rows;
    // Applies to each axis separately. With 21 modules at pitch 2.5 and 10 pixels before them, the
    // size is 20 + 52.5, cut to 72. A size that was given is used as it is, even if it clips the
    // symbol.
    const auto room = [&](int canvas, double before, int count) {
        if (canvas > 0) return canvas;
        return static_cast<int>(std::floor(2 * before + count * placement.Pitch));
    };
    // Must match the paper DrawSymbol picks, so that the margin continues the quiet zone without
    // an edge.
    const Rgb paper = placement.Shade == Polarity::LightOnDark ? placement.Dark : placement.Light;
    Canvas canvas(room(placement.CanvasWidth, placement.Left, cols),
                  room(placement.CanvasHeight, placement.Top, rows), paper);
    DrawSymbol(canvas, modules, placement);
    return canvas;
}

std::vector<std::uint8_t> DrawSymbol(const SymbolModules& modules, const Placement& placement) {
    return SymbolCanvas(modules, placement).Bmp24(placement.Rows);
}

}  // namespace velmira::testing

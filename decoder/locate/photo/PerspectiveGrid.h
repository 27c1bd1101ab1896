#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/PicturePoint.h"
#include "decoder/locate/photo/Homography.h"

namespace velmira::decoder {

// Where each place of a symbol of `modules` modules a side lies in the picture: (u, v) in
// modules from the symbol's top-left corner, so module (i, j) is centred on (i + 0.5, j + 0.5).
// A homography through the finder patterns and the bottom-right alignment pattern, bent piece
// by piece to the other alignment patterns where they are found: a curved page or a lens's
// barrel distortion moves the middle of a large symbol off any single plane's transform.
class PerspectiveGrid {
public:
    PerspectiveGrid(const Homography& base, int modules) : base_(base), modules_(modules) {}

    int Modules() const { return modules_; }
    PicturePoint At(double u, double v) const;
    // One module's step along the symbol's rows and down its columns near (u, v).
    void Steps(double u, double v, PicturePoint& across, PicturePoint& down) const {
        base_.Jacobian(u, v, across, down);
    }

    // Looks for every alignment pattern of the version near where the grid puts it and bends
    // the grid to those found; a pattern not found takes the mean shift of its found
    // neighbours. The number found.
    int Refine(const LuminanceGrid& luminance, bool reversed, double contrast);

private:
    Homography base_;
    int modules_;
    std::vector<double> centres_;      // alignment centres on either axis, in module units
    std::vector<PicturePoint> shift_;  // pixels each of them moved, centres_ × centres_
};

// The centre of an alignment pattern (ISO/IEC 18004, 6.3.6: 5 × 5 modules, a dark ring, a light
// ring, a dark centre) within `reach` modules of where `grid` puts module centre (u, v), or
// none where no place there shows its rings `contrast` grey levels apart, or more.
std::optional<PicturePoint> FindAlignmentPattern(const LuminanceGrid& luminance,
                                                 const PerspectiveGrid& grid, double u, double v,
                                                 double reach, bool reversed, double contrast);

// The grey level at a point of the picture, interpolated between the centres of the four
// pixels round it; a point outside the picture takes the nearest pixel's. Inline: the
// locator reads it a few hundred thousand times a symbol.
inline double GreyAt(const LuminanceGrid& luminance, double x, double y) {
    // A transform that sends a point to infinity reads it as mid grey, which decides nothing.
    if (!std::isfinite(x) || !std::isfinite(y)) return 128;
    const long long w = luminance.Width();
    const long long h = luminance.Height();
    const double fx = std::clamp(x - 0.5, 0.0, static_cast<double>(w - 1));
    const double fy = std::clamp(y - 0.5, 0.0, static_cast<double>(h - 1));
    const long long x0 = static_cast<long long>(fx);
    const long long y0 = static_cast<long long>(fy);
    const long long dx = x0 + 1 < w ? 1 : 0;
    const long long dy = y0 + 1 < h ? w : 0;
    const double ax = fx - static_cast<double>(x0);
    const double ay = fy - static_cast<double>(y0);
    // The rows lie one after another, `w` levels apart.
    const std::uint8_t* p = luminance.Row(y0).data() + x0;
    return (p[0] * (1 - ax) + p[dx] * ax) * (1 - ay) + (p[dy] * (1 - ax) + p[dy + dx] * ax) * ay;
}

}  // namespace velmira::decoder

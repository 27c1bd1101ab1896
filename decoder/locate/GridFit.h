#pragma once

#include <cmath>
#include <optional>
#include <vector>

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// One axis of a module grid: the edge before module k lies at Start + k × Pitch, in pixels,
// pixel x covering [x, x + 1).
struct AxisGrid {
    double Start = 0;
    double Pitch = 0;
};

// An edge between modules k - 1 and k, seen at the first pixel past it.
struct ModuleEdge {
    int Module;
    int Pixel;
};

// The slopes of the lines that pass through every pixel interval of a set of edges, or none.
struct PitchRange {
    double Low;
    double High;
};

// Edges seen along one axis of a symbol of N modules, and the grid fitted to them. Which
// module an edge belongs to is the caller's knowledge (a finder pattern's runs, a timing
// pattern's modules, a first grid); the fit knows only modules and pixels.
class AxisEdges {
public:
    explicit AxisEdges(int modules) : modules_(modules) {}

    int Modules() const { return modules_; }

    // An edge of a module outside 0 to N is left out.
    void Add(int module, int pixel) {
        if (module >= 0 && module <= modules_) edges_.push_back({module, pixel});
    }

    // Fits the grid to every edge, kept among the grids that agree with each edge's most
    // common pixel when there are such grids (always for pictures scaled without filtering).
    // A NoFinder error when fewer than two modules have an edge.
    AxisGrid Fit();

    // The grid fitted to these edges and confined like those of `first`, already fitted,
    // whose edges these extend.
    AxisGrid FitRefining(const AxisEdges& first) const;

private:
    int modules_;
    std::vector<ModuleEdge> edges_;
    std::optional<PitchRange> agreeing_;  // of the edges as Fit found them
};

// The pixel holding a real coordinate, in the decoder's 16-bit range.
inline Int16 PixelAt(double position) {
    constexpr double kFar = 1e9;
    if (!(std::abs(position) < kFar)) ThrowOverflow(position > 0 ? 1000000000 : -1000000000, 16);
    return Int16(static_cast<long long>(std::floor(position)));
}

// The module edge nearest a pixel edge on a grid, or -1 beyond the symbol's `modules`.
inline int NearestEdge(const AxisGrid& grid, int pixel, int modules) {
    const double module = (static_cast<double>(pixel) - grid.Start) / grid.Pitch;
    if (!(module > -0.5 && module < static_cast<double>(modules) + 0.5)) return -1;
    return static_cast<int>(std::floor(module + 0.5));
}

}  // namespace velmira::decoder

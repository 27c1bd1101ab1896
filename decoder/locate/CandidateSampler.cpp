#include "decoder/locate/CandidateSampler.h"

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/geometry/SymbolSize.h"

namespace velmira::decoder {

namespace {

// Finder centres sit on module 3 and module N - 4 of their row and column.
constexpr double kFinderCentre = 3;
// A corner lies half a finder, 3.5 modules, beyond its finder's centre on both axes.
constexpr double kHalfFinder = 3.5;
// Modules of this many pixels or more are read by a 3 × 3 majority.
constexpr double kMajorityPitch = 4;
// Modules under this many pixels are read at their centre's grey level between pixels.
constexpr double kInterpolatedPitch = 2;
// How far such a module's grey is pushed away from its neighbours' mean.
constexpr double kSharpening = 0.75;

// One module's step along the symbol's rows and down its columns, in picture pixels.
struct ModuleSteps {
    PicturePoint Across;
    PicturePoint Down;
};

ModuleSteps StepsOf(const SymbolCandidate& c, int modules) {
    if (!IsSymbolSize(modules)) {
        throw DecodeError(DecodeErrorKind::Index,
                          std::to_string(modules) + " modules a side is no symbol size");
    }
    const double between = modules - kModulesBesideFinderCentres;
    return {{(c.TopRight.X - c.TopLeft.X) / between, (c.TopRight.Y - c.TopLeft.Y) / between},
            {(c.BottomLeft.X - c.TopLeft.X) / between, (c.BottomLeft.Y - c.TopLeft.Y) / between}};
}

std::optional<AxisFit> FitTimingEdges(const TimingLine& line, int modules) {
    if (line.Count.Modules != modules) return std::nullopt;
    return FitModuleEdges(line.Edges, line.EdgeModules);
}

}  // namespace

std::optional<AxisFit> FitModuleEdges(std::span<const double> edges, std::span<const int> modules) {
    if (edges.size() < 2 || edges.size() != modules.size()) return std::nullopt;
    const double n = static_cast<double>(edges.size());
    double se = 0, sc = 0, see = 0, sec = 0;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const double e = modules[k];
        se += e;
        sc += edges[k];
        see += e * e;
        sec += e * edges[k];
    }
    const double denominator = n * see - se * se;
    if (denominator == 0) return std::nullopt;
    AxisFit fit;
    fit.Pitch = (n * sec - se * sc) / denominator;
    fit.Offset = (sc - fit.Pitch * se) / n;
    return fit;
}

std::array<PicturePoint, 4> CandidateCorners(const SymbolCandidate& candidate, int modules) {
    const ModuleSteps s = StepsOf(candidate, modules);
    const auto from = [&](PicturePoint p, double across, double down) {
        return PicturePoint{p.X + across * s.Across.X + down * s.Down.X,
                            p.Y + across * s.Across.Y + down * s.Down.Y};
    };
    const PicturePoint far = {candidate.TopRight.X + candidate.BottomLeft.X - candidate.TopLeft.X,
                              candidate.TopRight.Y + candidate.BottomLeft.Y - candidate.TopLeft.Y};
    return {from(candidate.TopLeft, -kHalfFinder, -kHalfFinder),
            from(candidate.TopRight, kHalfFinder, -kHalfFinder),
            from(far, kHalfFinder, kHalfFinder),
            from(candidate.BottomLeft, -kHalfFinder, kHalfFinder)};
}

void SampleCandidate(const LuminanceGrid& luminance, const SymbolCandidate& candidate, int modules,
                     Grid2D<std::int16_t>& grid) {
    const ModuleSteps s = StepsOf(candidate, modules);
    const double pitch =
        std::min(std::hypot(s.Across.X, s.Across.Y), std::hypot(s.Down.X, s.Down.Y));
    const int reach = pitch >= kMajorityPitch ? 1 : 0;
    const long long width = luminance.Width();
    const long long height = luminance.Height();
    // A pixel outside the picture counts as light.
    const auto dark = [&](long long x, long long y) {
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const std::uint8_t v = luminance.Row(y)[static_cast<std::size_t>(x)];
        return (v < candidate.Threshold) != candidate.Reversed;
    };
    // Modules under 2 px, resized with smoothing, leave no pixel wholly their own: the grey
    // level at the module's centre, weighed from the four pixels round it, says more than
    // the one pixel the centre falls in. A pixel outside the picture shows a light module.
    const auto level = [&](long long x, long long y) -> double {
        if (x < 0 || y < 0 || x >= width || y >= height) return candidate.LightLevel;
        return luminance.Row(y)[static_cast<std::size_t>(x)];
    };
    const auto greyBetweenPixels = [&](double x, double y) {
        const double u = x - 0.5;
        const double v = y - 0.5;
        const long long x0 = static_cast<long long>(std::floor(u));
        const long long y0 = static_cast<long long>(std::floor(v));
        const double fx = u - static_cast<double>(x0);
        const double fy = v - static_cast<double>(y0);
        return (1 - fy) * ((1 - fx) * level(x0, y0) + fx * level(x0 + 1, y0)) +
               fy * ((1 - fx) * level(x0, y0 + 1) + fx * level(x0 + 1, y0 + 1));
    };
    const bool interpolated = reach == 0 && pitch < kInterpolatedPitch;
    std::vector<double> greys(interpolated ? static_cast<std::size_t>(modules) * modules : 0);
    // Module centres from the timing patterns' edges when both count `modules`: on pixels
    // of 1.25 px modules a finder's centre is known to a third of a pixel, the many edges of
    // a timing pattern to much less. Otherwise from the finder centres.
    const TimingLine rowLine = ReadTimingLine(luminance, candidate, false);
    const TimingLine columnLine = ReadTimingLine(luminance, candidate, true);
    const std::optional<AxisFit> across = FitTimingEdges(rowLine, modules);
    const std::optional<AxisFit> down = FitTimingEdges(columnLine, modules);
    const bool fitted = across && down && rowLine.AlongX != columnLine.AlongX;
    grid.Reset(modules, modules);
    for (int j = 0; j < modules; ++j) {
        for (int i = 0; i < modules; ++i) {
            double x = 0;
            double y = 0;
            if (fitted) {
                const double u = across->Offset + across->Pitch * (i + 0.5);
                const double v = down->Offset + down->Pitch * (j + 0.5);
                x = rowLine.AlongX ? u : v;
                y = rowLine.AlongX ? v : u;
            } else {
                x = candidate.TopLeft.X + (i - kFinderCentre) * s.Across.X +
                    (j - kFinderCentre) * s.Down.X;
                y = candidate.TopLeft.Y + (i - kFinderCentre) * s.Across.Y +
                    (j - kFinderCentre) * s.Down.Y;
            }
            const long long px = static_cast<long long>(std::floor(x));
            const long long py = static_cast<long long>(std::floor(y));
            if (interpolated) {
                greys[static_cast<std::size_t>(j) * modules + i] = greyBetweenPixels(x, y);
                continue;
            }
            int votes = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx)
                    votes += dark(px + dx, py + dy) ? 1 : 0;
            }
            const int cells = (2 * reach + 1) * (2 * reach + 1);
            grid.At(i, j) = 2 * votes > cells ? 1 : 0;
        }
    }
    if (!interpolated) return;
    // Smoothing pulls a module's grey towards its neighbours': a light module among dark
    // ones is left darker than a light one among light ones. Each grey is pushed away from
    // the mean of its four neighbours by a share of their difference before it is judged.
    const auto greyAt = [&](int i, int j) -> double {
        if (i < 0 || j < 0 || i >= modules || j >= modules) return candidate.LightLevel;
        return greys[static_cast<std::size_t>(j) * modules + i];
    };
    for (int j = 0; j < modules; ++j) {
        for (int i = 0; i < modules; ++i) {
            const double own = greyAt(i, j);
            const double around =
                (greyAt(i - 1, j) + greyAt(i + 1, j) + greyAt(i, j - 1) + greyAt(i, j + 1)) / 4;
            const double sharpened = own + kSharpening * (own - around);
            grid.At(i, j) = (sharpened < candidate.Threshold) != candidate.Reversed ? 1 : 0;
        }
    }
}

}  // namespace velmira::decoder

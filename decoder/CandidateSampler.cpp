/*
 * Turns a candidate symbol, given by its three finder centres and an assumed number of modules a
 * side, into either its four corners in the picture or a grid of dark and light modules. Both
 * paths first derive one module's step across and down from the finder centres, then reach each
 * point by adding multiples of those steps. Rotation and shear are followed that way, but
 * perspective is not.
 */
#include "decoder/CandidateSampler.h"

#include <cmath>
#include <string>

#include "decoder/support/DecodeError.h"

namespace velmira::decoder {

namespace {

constexpr int kSmallestSymbol = 21;
constexpr int kLargestSymbol = 177;
constexpr int kModulesPerVersion = 4;
// Finder centres sit on module 3 and module N - 4 of their row and column.
constexpr double kFinderCentre = 3;
constexpr int kModulesBesideFinderCentres = 7;
// A corner lies half a finder, 3.5 modules, beyond its finder's centre on both axes.
constexpr double kHalfFinder = 3.5;
// Modules of this many pixels or more are read by a 3 × 3 majority.
constexpr double kMajorityPitch = 4;

// One module's step along the symbol's rows and down its columns, in picture pixels.
struct ModuleSteps {
    PicturePoint Across;
    PicturePoint Down;
};

// Divides each vector between finder centres by the modules it spans. At 21 modules that is 14, so
// centres 56 pixels apart give a step of 4 pixels. Sizes other than 21, 25, 29 and so on up to 177
// throw, which also keeps the divisor above zero.
ModuleSteps StepsOf(const SymbolCandidate& c, int modules) {
    if (modules < kSmallestSymbol || modules > kLargestSymbol ||
        (modules - kSmallestSymbol) % kModulesPerVersion != 0) {
        throw DecodeError(DecodeErrorKind::Index,
                          std::to_string(modules) + " modules a side is no symbol size");
    }
    const double between = modules - kModulesBesideFinderCentres;
    return {{(c.TopRight.X - c.TopLeft.X) / between, (c.TopRight.Y - c.TopLeft.Y) / between},
            {(c.BottomLeft.X - c.TopLeft.X) / between, (c.BottomLeft.Y - c.TopLeft.Y) / between}};
}

}  // namespace

std::array<PicturePoint, 4> CandidateCorners(const SymbolCandidate& candidate, int modules) {
    const ModuleSteps s = StepsOf(candidate, modules);
    const auto from = [&](PicturePoint p, double across, double down) {
        return PicturePoint{p.X + across * s.Across.X + down * s.Down.X,
                            p.Y + across * s.Across.Y + down * s.Down.Y};
    };
    // No finder marks this corner: the point completes the parallelogram of the other three, at
    // column and row N - 4.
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
        // Tested before the row is read and before Reversed is applied, so the outside stays light
        // for a reversed symbol too.
        if (x < 0 || y < 0 || x >= width || y >= height) return false;
        const std::uint8_t v = luminance.Row(y)[static_cast<std::size_t>(x)];
        return (v < candidate.Threshold) != candidate.Reversed;
    };
    grid.Reset(modules, modules);
    for (int j = 0; j < modules; ++j) {
        for (int i = 0; i < modules; ++i) {
            const double across = i - kFinderCentre;
            const double down = j - kFinderCentre;
            const double x = candidate.TopLeft.X + across * s.Across.X + down * s.Down.X;
            const double y = candidate.TopLeft.Y + across * s.Across.Y + down * s.Down.Y;
            // The floor is needed because a cast alone rounds toward zero and would take -0.4 for
            // pixel 0, inside the picture.
            const long long px = static_cast<long long>(std::floor(x));
            const long long py = static_cast<long long>(std::floor(y));
            int votes = 0;
            for (int dy = -reach; dy <= reach; ++dy) {
                for (int dx = -reach; dx <= reach; ++dx)
                    votes += dark(px + dx, py + dy) ? 1 : 0;
            }
            const int cells = (2 * reach + 1) * (2 * reach + 1);
            // Dark needs a strict majority: 5 of 9 pixels, or the single one when reach is 0.
            grid.At(i, j) = 2 * votes > cells ? 1 : 0;
        }
    }
}

}  // namespace velmira::decoder

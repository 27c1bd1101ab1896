#include "decoder/locate/photo/PerspectiveGrid.h"

#include <algorithm>
#include <cmath>

#include "decoder/geometry/AlignmentTable.h"
#include "decoder/geometry/SymbolSize.h"

namespace velmira::decoder {

namespace {

// The search steps over an alignment pattern's possible places, in modules: a coarse pass,
// then a finer one round the best.
constexpr double kCoarseStep = 0.25;
constexpr double kFineStep = 0.0625;
// The share of the rings' expected contrast that the place found must show.
constexpr double kRingContrast = 0.4;

// How much lighter the light ring of an alignment pattern centred at `c` is than its dark ring
// and centre, grey levels, with module steps `du` and `dv` (negated for a reversed symbol).
double RingContrast(const LuminanceGrid& lum, PicturePoint c, PicturePoint du, PicturePoint dv,
                    bool reversed) {
    double dark = 0;
    double light = 0;
    for (int j = -2; j <= 2; ++j) {
        for (int i = -2; i <= 2; ++i) {
            const double g = GreyAt(lum, c.X + i * du.X + j * dv.X, c.Y + i * du.Y + j * dv.Y);
            if (std::max(std::abs(i), std::abs(j)) == 1) {
                light += g;
            } else {
                dark += g;
            }
        }
    }
    const double contrast = light / 8 - dark / 17;
    return reversed ? -contrast : contrast;
}

}  // namespace

PicturePoint PerspectiveGrid::At(double u, double v) const {
    PicturePoint p = base_.Map(u, v);
    const std::size_t n = centres_.size();
    if (n < 2) return p;
    // The cell of the alignment centres' lattice holding (u, v), clamped at its rim.
    const auto cell = [&](double t, std::size_t& k, double& a) {
        k = 0;
        while (k + 2 < n && t > centres_[k + 1])
            ++k;
        a = std::clamp((t - centres_[k]) / (centres_[k + 1] - centres_[k]), 0.0, 1.0);
    };
    std::size_t i = 0;
    std::size_t j = 0;
    double a = 0;
    double b = 0;
    cell(u, i, a);
    cell(v, j, b);
    const auto s = [&](std::size_t col, std::size_t row) { return shift_[row * n + col]; };
    const PicturePoint s00 = s(i, j), s10 = s(i + 1, j), s01 = s(i, j + 1), s11 = s(i + 1, j + 1);
    p.X += (s00.X * (1 - a) + s10.X * a) * (1 - b) + (s01.X * (1 - a) + s11.X * a) * b;
    p.Y += (s00.Y * (1 - a) + s10.Y * a) * (1 - b) + (s01.Y * (1 - a) + s11.Y * a) * b;
    return p;
}

int PerspectiveGrid::Refine(const LuminanceGrid& luminance, bool reversed, double contrast) {
    const AlignmentCentreList list = AlignmentCentres(Int16(VersionOfSize(modules_)));
    const std::size_t n = static_cast<std::size_t>(list.Count);
    centres_.clear();
    shift_.clear();
    if (n < 3) return 0;  // versions 2 to 6 have only the one the homography went through
    for (std::size_t k = 0; k < n; ++k)
        centres_.push_back(list.Centres[k].Value() + 0.5);
    std::vector<PicturePoint> shift(n * n);
    std::vector<bool> found(n * n, false);
    int count = 0;
    const PerspectiveGrid plain(base_, modules_);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i) {
            // The three places under the finder patterns hold none; the grid is fixed there.
            const bool finder =
                (i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0);
            if (finder) {
                found[j * n + i] = true;
                continue;
            }
            const double u = centres_[i];
            const double v = centres_[j];
            const PicturePoint expected = plain.At(u, v);
            if (const auto c =
                    FindAlignmentPattern(luminance, plain, u, v, 2, reversed, contrast)) {
                shift[j * n + i] = {c->X - expected.X, c->Y - expected.Y};
                found[j * n + i] = true;
                ++count;
            }
        }
    }
    // Each pattern not found takes the mean shift of its found neighbours, the nearest first.
    for (int pass = 0; pass < static_cast<int>(n); ++pass) {
        std::vector<bool> next = found;
        for (std::size_t j = 0; j < n; ++j) {
            for (std::size_t i = 0; i < n; ++i) {
                if (found[j * n + i]) continue;
                PicturePoint sum;
                int m = 0;
                for (const auto& [di, dj] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
                    const long long ni = static_cast<long long>(i) + di;
                    const long long nj = static_cast<long long>(j) + dj;
                    if (ni < 0 || nj < 0 || ni >= static_cast<long long>(n) ||
                        nj >= static_cast<long long>(n)) {
                        continue;
                    }
                    const std::size_t k =
                        static_cast<std::size_t>(nj) * n + static_cast<std::size_t>(ni);
                    if (!found[k]) continue;
                    sum.X += shift[k].X;
                    sum.Y += shift[k].Y;
                    ++m;
                }
                if (m == 0) continue;
                shift[j * n + i] = {sum.X / m, sum.Y / m};
                next[j * n + i] = true;
            }
        }
        found = std::move(next);
    }
    shift_ = std::move(shift);
    return count;
}

std::optional<PicturePoint> FindAlignmentPattern(const LuminanceGrid& luminance,
                                                 const PerspectiveGrid& grid, double u, double v,
                                                 double reach, bool reversed, double contrast) {
    PicturePoint du;
    PicturePoint dv;
    grid.Steps(u, v, du, dv);
    const PicturePoint expected = grid.At(u, v);
    const auto place = [&](double a, double b) {
        return PicturePoint{expected.X + a * du.X + b * dv.X, expected.Y + a * du.Y + b * dv.Y};
    };
    double best = -1e9;
    double bestA = 0;
    double bestB = 0;
    const auto search = [&](double fromA, double fromB, double range, double step) {
        const int steps = static_cast<int>(std::ceil(range / step));
        for (int y = -steps; y <= steps; ++y) {
            for (int x = -steps; x <= steps; ++x) {
                const double a = fromA + x * step;
                const double b = fromB + y * step;
                // A small pull towards the expected place, so that of two equal places the
                // nearer wins.
                const double score = RingContrast(luminance, place(a, b), du, dv, reversed) -
                                     0.01 * contrast * std::hypot(a, b);
                if (score > best) {
                    best = score;
                    bestA = a;
                    bestB = b;
                }
            }
        }
    };
    search(0, 0, reach, kCoarseStep);
    search(bestA, bestB, kCoarseStep, kFineStep);
    const PicturePoint c = place(bestA, bestB);
    if (RingContrast(luminance, c, du, dv, reversed) < kRingContrast * contrast) {
        return std::nullopt;
    }
    return c;
}

}  // namespace velmira::decoder

#include "decoder/locate/GridFit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>

#include "decoder/DecodeError.h"

namespace velmira::decoder {

namespace {

constexpr int kNoEdge = std::numeric_limits<int>::min();
// Edges of one module seen this many pixels apart or more are told apart by sorting.
constexpr int kHistogramPixels = 16;

// For each module edge 0 to N the pixel seen most often, the first of them on a tie, or
// kNoEdge where none was seen.
std::vector<int> CommonPixels(const std::vector<ModuleEdge>& edges, int modules) {
    const auto slots = static_cast<std::size_t>(modules) + 1;
    std::vector<std::size_t> start(slots + 1, 0);
    for (const ModuleEdge& e : edges)
        ++start[static_cast<std::size_t>(e.Module) + 1];
    for (std::size_t k = 1; k <= slots; ++k)
        start[k] += start[k - 1];
    std::vector<int> pixels(edges.size());
    std::vector<std::size_t> next(start.begin(), start.end() - 1);
    for (const ModuleEdge& e : edges)
        pixels[next[static_cast<std::size_t>(e.Module)]++] = e.Pixel;

    std::vector<int> common(slots, kNoEdge);
    for (std::size_t k = 0; k < slots; ++k) {
        const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(start[k]);
        const auto last = pixels.begin() + static_cast<std::ptrdiff_t>(start[k + 1]);
        if (first == last) continue;
        const auto [low, high] = std::minmax_element(first, last);
        if (*high - *low < kHistogramPixels) {
            std::array<int, kHistogramPixels> seen{};
            for (auto b = first; b != last; ++b)
                ++seen[static_cast<std::size_t>(*b - *low)];
            const auto most = std::max_element(seen.begin(), seen.begin() + (*high - *low + 1));
            common[k] = *low + static_cast<int>(most - seen.begin());
        } else {
            std::sort(first, last);
            int best = *first;
            std::ptrdiff_t bestCount = 0;
            for (auto run = first; run != last;) {
                const auto end = std::upper_bound(run, last, *run);
                if (end - run > bestCount) {
                    best = *run;
                    bestCount = end - run;
                }
                run = end;
            }
            common[k] = best;
        }
    }
    return common;
}

AxisGrid LeastSquares(const std::vector<ModuleEdge>& edges) {
    double n = 0, sk = 0, sb = 0, skk = 0, skb = 0;
    for (const ModuleEdge& e : edges) {
        const auto k = static_cast<double>(e.Module);
        const auto b = static_cast<double>(e.Pixel);
        n += 1;
        sk += k;
        sb += b;
        skk += k * k;
        skb += k * b;
    }
    const double pitch = (n * skb - sk * sb) / (n * skk - sk * sk);
    return {(sb - pitch * sk) / n, pitch};
}

// The steepest line from a point (x_i, from_i) to a point (x_j, to_j) with x_i < x_j, the
// x given in increasing order. For each later point the steepest start lies on the lower
// convex hull of the points before it, where the slope to it rises and then falls, so it
// is found by bisection: n log n for the n² pairs.
double SteepestLaterSlope(const std::vector<long long>& x, const std::vector<long long>& from,
                          const std::vector<long long>& to) {
    struct Point {
        long long X, Y;
    };
    // Whether a is steeper than b as seen from q, both left of q.
    const auto steeper = [](Point a, Point b, Point q) {
        return (q.Y - a.Y) * (q.X - b.X) > (q.Y - b.Y) * (q.X - a.X);
    };
    const auto turnsLeft = [](Point o, Point a, Point b) {
        return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X) > 0;
    };
    std::vector<Point> hull;
    double steepest = -1e300;
    for (std::size_t j = 0; j < x.size(); ++j) {
        const Point q{x[j], to[j]};
        if (!hull.empty()) {
            std::size_t low = 0, high = hull.size() - 1;
            while (low < high) {
                const std::size_t middle = (low + high) / 2;
                if (steeper(hull[middle + 1], hull[middle], q)) {
                    low = middle + 1;
                } else {
                    high = middle;
                }
            }
            steepest = std::max(steepest, static_cast<double>(q.Y - hull[low].Y) /
                                              static_cast<double>(q.X - hull[low].X));
        }
        const Point p{x[j], from[j]};
        while (hull.size() >= 2 && !turnsLeft(hull[hull.size() - 2], hull.back(), p))
            hull.pop_back();
        hull.push_back(p);
    }
    return steepest;
}

// A pixel edge b says the true edge lies in (b - 1/2, b + 1/2]: the centre of pixel b is
// past it, that of pixel b - 1 is not. A grid agrees with edges b_i and b_j of modules
// i < j when its pitch lies within (b_j - b_i ± 1) / (j - i), and with all of them when it
// lies within every such range.
std::optional<PitchRange> AgreeingPitches(const std::vector<int>& common) {
    std::vector<long long> modules, plusOne, edge, oneMinus, minusEdge;
    for (std::size_t k = 0; k < common.size(); ++k) {
        if (common[k] == kNoEdge) continue;
        modules.push_back(static_cast<long long>(k));
        plusOne.push_back(common[k] + 1LL);
        edge.push_back(common[k]);
        oneMinus.push_back(1LL - common[k]);
        minusEdge.push_back(-static_cast<long long>(common[k]));
    }
    if (modules.size() < 2) return std::nullopt;
    // max (b_j - (b_i + 1)) / (j - i), and min (b_j - (b_i - 1)) / (j - i) as the negated
    // max of the same with the edges negated.
    const PitchRange range{SteepestLaterSlope(modules, plusOne, edge),
                           -SteepestLaterSlope(modules, oneMinus, minusEdge)};
    if (!(range.Low < range.High)) return std::nullopt;
    return range;
}

// The grid moved into the middle half of the agreeing grids' pitches and then of their
// starts at that pitch, away from the border where a grid only just reproduces an edge.
// Unchanged when no grid agrees, as with filtered pictures, whose edges blur.
AxisGrid Confine(AxisGrid grid, const std::vector<int>& common,
                 const std::optional<PitchRange>& agreeing) {
    if (!agreeing) return grid;
    const double pitchQuarter = (agreeing->High - agreeing->Low) / 4;
    grid.Pitch =
        std::clamp(grid.Pitch, agreeing->Low + pitchQuarter, agreeing->High - pitchQuarter);
    double low = -1e300, high = 1e300;
    for (std::size_t k = 0; k < common.size(); ++k) {
        if (common[k] == kNoEdge) continue;
        const double at = common[k] - grid.Pitch * static_cast<double>(k);
        low = std::max(low, at - 0.5);
        high = std::min(high, at + 0.5);
    }
    const double startQuarter = (high - low) / 4;
    grid.Start = std::clamp(grid.Start, low + startQuarter, high - startQuarter);
    return grid;
}

}  // namespace

AxisGrid AxisEdges::Fit() {
    const std::vector<int> common = CommonPixels(edges_, modules_);
    if (std::count_if(common.begin(), common.end(), [](int b) { return b != kNoEdge; }) < 2) {
        throw DecodeError(DecodeErrorKind::NoFinder, "too few module edges to fit a grid to");
    }
    agreeing_ = AgreeingPitches(common);
    return Confine(LeastSquares(edges_), common, agreeing_);
}

AxisGrid AxisEdges::FitRefining(const AxisEdges& first) const {
    const AxisGrid fitted = LeastSquares(edges_);
    const std::vector<int> common = CommonPixels(edges_, modules_);
    if (const std::optional<PitchRange> agreeing = AgreeingPitches(common)) {
        return Confine(fitted, common, agreeing);
    }
    return Confine(fitted, CommonPixels(first.edges_, first.modules_), first.agreeing_);
}

}  // namespace velmira::decoder

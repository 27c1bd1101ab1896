#include "decoder/locate/photo/TimingFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "decoder/geometry/SymbolSize.h"
#include "decoder/locate/photo/PerspectiveGrid.h"

namespace velmira::decoder {

namespace {

// The timing row lies on module 6: its centre on 6.5, between the finder centres' 3.5.
constexpr double kTimingCentre = 6.5;
constexpr double kFinderCentre = 3.5;
// Along the row the first finder's ring ends at edge 7 (its separator is module 7); the
// edges run from there to N - 7, where the second finder's separator ends.
constexpr int kFirstEdge = 7;
constexpr double kOffsetStep = 0.375;
constexpr int kOffsetSteps = 4;  // each way: a module and a half
// A profile is read every half pixel, or every sixth of a module for large modules.
constexpr double kSampleStep = 0.5;
constexpr double kSamplesPerModule = 6;

// The edges a profile from the first finder's ring to the second's shows, in pixels from its
// start; none unless it starts and ends dark and shows exactly `edges` edges (any number for
// -1).
std::optional<std::vector<double>> ProfileEdges(const LuminanceGrid& lum, PicturePoint a,
                                                PicturePoint b, double modules, int edges,
                                                bool reversed, bool endsDark = true) {
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    const double step = std::max(kSampleStep, length / modules / kSamplesPerModule);
    const auto count = static_cast<std::size_t>(length / step) + 1;
    if (count < 2 || count > 1u << 20) return std::nullopt;
    // The profile's levels go into one buffer for each thread, reused from call to call.
    thread_local std::vector<double> grey;
    grey.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / static_cast<double>(count - 1);
        grey[k] = GreyAt(lum, a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y));
        if (reversed) grey[k] = 255 - grey[k];
    }
    // The level halfway between the darkest and lightest of the profile smoothed over three
    // samples, so that a noisy pixel moves neither end far.
    double low = 255;
    double high = 0;
    for (std::size_t k = 1; k + 1 < count; ++k) {
        const double smooth = (grey[k - 1] + grey[k] + grey[k + 1]) / 3;
        low = std::min(low, smooth);
        high = std::max(high, smooth);
    }
    const double level = (low + high) / 2;
    if (high - low < 16 || (grey.front() < level) != endsDark ||
        (grey.back() < level) != endsDark) {
        return std::nullopt;
    }
    std::vector<double> found;
    const double spacing = length / static_cast<double>(count - 1);
    for (std::size_t k = 1; k < count; ++k) {
        const bool before = grey[k - 1] < level;
        const bool after = grey[k] < level;
        if (before == after) continue;
        if (edges >= 0 && static_cast<int>(found.size()) == edges) return std::nullopt;
        const double share = (level - grey[k - 1]) / (grey[k] - grey[k - 1]);
        found.push_back((static_cast<double>(k - 1) + share) * spacing);
    }
    if (edges >= 0 && static_cast<int>(found.size()) != edges) return std::nullopt;
    return found;
}

}  // namespace

bool AddTimingPoints(const LuminanceGrid& luminance, const Homography& guess, int modules,
                     bool column, bool reversed, std::vector<PicturePoint>& from,
                     std::vector<PicturePoint>& to) {
    const int edges = modules - 2 * kFirstEdge + 1;
    const double far = modules - kFinderCentre;
    const auto place = [&](double along, double across) {
        return column ? guess.Map(across, along) : guess.Map(along, across);
    };
    const auto shows = [&](double start, double end) {
        const PicturePoint a = place(kFinderCentre, kTimingCentre + start * kOffsetStep);
        const PicturePoint b = place(far, kTimingCentre + end * kOffsetStep);
        return ProfileEdges(luminance, a, b, far - kFinderCentre, edges, reversed).has_value();
    };
    // The middle of the lines that show the whole pattern is the row's centre line: first of
    // the lines parallel to the guess, then of those through its middle at one end and the
    // other in turn; where no parallel line shows it, of every pair of end offsets.
    double sumStart = 0;
    double sumEnd = 0;
    int valid = 0;
    for (int i = -kOffsetSteps; i <= kOffsetSteps; ++i) {
        if (shows(i, i)) {
            sumStart += i;
            ++valid;
        }
    }
    if (valid > 0) {
        const double middle = sumStart / valid;
        double ends = 0;
        int endCount = 0;
        double starts = 0;
        int startCount = 0;
        for (int j = -kOffsetSteps; j <= kOffsetSteps; ++j) {
            if (shows(middle, middle + j / 2.0)) {
                ends += middle + j / 2.0;
                ++endCount;
            }
        }
        const double end = endCount > 0 ? ends / endCount : middle;
        for (int i = -kOffsetSteps; i <= kOffsetSteps; ++i) {
            if (shows(middle + i / 2.0, end)) {
                starts += middle + i / 2.0;
                ++startCount;
            }
        }
        sumStart = (startCount > 0 ? starts / startCount : middle) * kOffsetStep;
        sumEnd = end * kOffsetStep;
        valid = 1;
    } else {
        for (int i = -kOffsetSteps; i <= kOffsetSteps; ++i) {
            for (int j = -kOffsetSteps; j <= kOffsetSteps; ++j) {
                if (shows(i, j)) {
                    sumStart += i * kOffsetStep;
                    sumEnd += j * kOffsetStep;
                    ++valid;
                }
            }
        }
    }
    if (valid == 0) return false;
    const PicturePoint a = place(kFinderCentre, kTimingCentre + sumStart / valid);
    const PicturePoint b = place(far, kTimingCentre + sumEnd / valid);
    const std::optional<std::vector<double>> found =
        ProfileEdges(luminance, a, b, far - kFinderCentre, edges, reversed);
    if (!found) return false;
    // t = (p k + q) / (g k + 1), linear in p, q and g as t = p k + q - g k t.
    std::array<std::array<double, 4>, 3> normal{};
    for (std::size_t e = 0; e < found->size(); ++e) {
        const double k = kFirstEdge + static_cast<double>(e);
        const double t = (*found)[e];
        const std::array<double, 4> row = {k, 1, -k * t, t};
        for (std::size_t r = 0; r < 3; ++r) {
            for (std::size_t c = 0; c < 4; ++c)
                normal[r][c] += row[r] * row[c];
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < 3; ++r) {
            if (std::abs(normal[r][c]) > std::abs(normal[pivot][c])) pivot = r;
        }
        if (!(std::abs(normal[pivot][c]) > 1e-12)) return false;
        std::swap(normal[c], normal[pivot]);
        for (std::size_t r = 0; r < 3; ++r) {
            if (r == c) continue;
            const double f = normal[r][c] / normal[c][c];
            for (std::size_t k = c; k < 4; ++k)
                normal[r][k] -= f * normal[c][k];
        }
    }
    const double p = normal[0][3] / normal[0][0];
    const double q = normal[1][3] / normal[1][1];
    const double g = normal[2][3] / normal[2][2];
    const double length = std::hypot(b.X - a.X, b.Y - a.Y);
    const double meanPitch = length / (modules - 2 * kFinderCentre);
    const auto at = [&](double k) { return (p * k + q) / (g * k + 1); };
    for (std::size_t e = 0; e < found->size(); ++e) {
        const double k = kFirstEdge + static_cast<double>(e);
        if (!(std::abs(at(k) - (*found)[e]) < 0.5 * meanPitch)) return false;
    }
    const PicturePoint unit = {(b.X - a.X) / length, (b.Y - a.Y) / length};
    // A point every few modules along the pattern: enough to weigh the line as the finders.
    const int spacing = std::max(2, (modules - 2 * kFirstEdge) / 6);
    for (int k = kFirstEdge; k <= modules - kFirstEdge; k += spacing) {
        const double t = at(k);
        from.push_back(column ? PicturePoint{kTimingCentre, static_cast<double>(k)}
                              : PicturePoint{static_cast<double>(k), kTimingCentre});
        to.push_back({a.X + t * unit.X, a.Y + t * unit.Y});
    }
    return true;
}

void AddFinderEdgePoints(const LuminanceGrid& luminance, const Homography& guess,
                         PicturePoint centre, bool reversed, std::vector<PicturePoint>& from,
                         std::vector<PicturePoint>& to) {
    // From the light module before the outer ring to the light one after it: 6 edges, at 3.5,
    // 2.5 and 1.5 modules each side of the centre.
    constexpr double kReach = 4;
    constexpr std::array<double, 6> kEdges = {-3.5, -2.5, -1.5, 1.5, 2.5, 3.5};
    for (const bool alongV : {false, true}) {
        const auto place = [&](double d) {
            return alongV ? guess.Map(centre.X, centre.Y + d) : guess.Map(centre.X + d, centre.Y);
        };
        const PicturePoint a = place(-kReach);
        const PicturePoint b = place(kReach);
        const std::optional<std::vector<double>> found = ProfileEdges(
            luminance, a, b, 2 * kReach, static_cast<int>(kEdges.size()), reversed, false);
        if (!found) continue;
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        const PicturePoint unit = {(b.X - a.X) / length, (b.Y - a.Y) / length};
        for (std::size_t e = 0; e < kEdges.size(); ++e) {
            const double t = (*found)[e];
            from.push_back(alongV ? PicturePoint{centre.X, centre.Y + kEdges[e]}
                                  : PicturePoint{centre.X + kEdges[e], centre.Y});
            to.push_back({a.X + t * unit.X, a.Y + t * unit.Y});
        }
    }
}

std::optional<int> TimingModules(const LuminanceGrid& luminance, const Homography& guess,
                                 int estimate, bool column, bool reversed, bool parallel) {
    const double far = estimate - kFinderCentre;
    std::array<int, kLargestSymbol + 1> votes{};
    for (int i = -kOffsetSteps; i <= kOffsetSteps; ++i) {
        for (int j = -kOffsetSteps; j <= kOffsetSteps; ++j) {
            if (parallel && i != j) continue;
            const double from = kTimingCentre + i * kOffsetStep;
            const double to = kTimingCentre + j * kOffsetStep;
            const PicturePoint a =
                column ? guess.Map(from, kFinderCentre) : guess.Map(kFinderCentre, from);
            const PicturePoint b = column ? guess.Map(to, far) : guess.Map(far, to);
            const auto found = ProfileEdges(luminance, a, b, far - kFinderCentre, -1, reversed);
            if (!found) continue;
            const int n = static_cast<int>(found->size()) + 2 * kFirstEdge - 1;
            if (IsSymbolSize(n)) ++votes[static_cast<std::size_t>(n)];
        }
    }
    const auto best = std::max_element(votes.begin(), votes.end());
    if (*best == 0) return std::nullopt;
    return static_cast<int>(best - votes.begin());
}

}  // namespace velmira::decoder

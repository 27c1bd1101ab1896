#include "decoder/locate/MicroQrLocator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <utility>

#include "decoder/geometry/MicroQrTables.h"
#include "decoder/locate/CandidateSampler.h"
#include "decoder/locate/FinderPatterns.h"

namespace velmira::decoder {

namespace {

// The finder's centre lies 3.5 modules from each of its outer edges.
constexpr double kHalfFinder = 3.5;
// Below this difference between a finder's dark and light levels, it is no finder to sample.
constexpr double kLeastContrast = 32;
// The longest a module of the timing pattern may be, and the shortest, in finder modules; a
// light run longer than kQuietRun is the quiet zone that ends the pattern.
constexpr double kLongestRun = 1.7;
constexpr double kShortestRun = 0.4;
constexpr double kQuietRun = 1.6;
// Finder patterns looked at, at most: a picture of noise finds many, and each costs its walks.
constexpr std::size_t kMostFinders = 4096;
// The tilts of a symbol's sides off the picture's axes tried: up to 45 degrees either way (the
// corners take the quarter turns), 1.5 degrees apart, narrower than the range of tilts a
// symbol's timing patterns read over; then half a degree apart round the first that reads.
constexpr double kCoarseTilt = 1.5;
constexpr int kCoarseTilts = 30;
constexpr double kFineTilt = 0.5;
constexpr int kFineTilts = 6;

struct Finder {
    double X = 0;
    double Y = 0;
    double ModuleX = 0;
    double ModuleY = 0;
};

// A direction in the picture, one pixel long.
using Vector = PicturePoint;

PicturePoint Along(PicturePoint p, Vector d, double t) {
    return {p.X + d.X * t, p.Y + d.Y * t};
}

// The grey level at a point of the picture, interpolated between the four pixels round it
// (pixel x covers [x, x + 1)); points beyond the border take the border's pixels.
double LevelAt(const LuminanceGrid& lum, PicturePoint p) {
    const double fx = p.X - 0.5;
    const double fy = p.Y - 0.5;
    const double x0 = std::floor(fx);
    const double y0 = std::floor(fy);
    const double ax = fx - x0;
    const double ay = fy - y0;
    const long long w = lum.Width();
    const long long h = lum.Height();
    const auto at = [&](double x, double y) {
        const long long px = std::clamp(static_cast<long long>(x), 0LL, w - 1);
        const long long py = std::clamp(static_cast<long long>(y), 0LL, h - 1);
        return static_cast<double>(lum.Row(py)[static_cast<std::size_t>(px)]);
    };
    return (1 - ay) * ((1 - ax) * at(x0, y0) + ax * at(x0 + 1, y0)) +
           ay * ((1 - ax) * at(x0, y0 + 1) + ax * at(x0 + 1, y0 + 1));
}

bool Inside(const LuminanceGrid& lum, PicturePoint p) {
    return p.X >= 0 && p.Y >= 0 && p.X < static_cast<double>(lum.Width()) &&
           p.Y < static_cast<double>(lum.Height());
}

// A timing pattern read along one side of the finder: the modules a side it gives, and its
// module edges as a line, edge e at Offset + Pitch × e pixels from the symbol's edge.
// Under a perspective the modules grow or shrink along the line: edge e then lies at
// (Start + Step × e) / (1 + Shrink × e), a fit of its own; Shrink is 0 for an even grid.
struct TimingFit {
    int Modules = 0;
    double Offset = 0;
    double Pitch = 0;
    double Start = 0;
    double Step = 0;
    double Shrink = 0;
    bool Bent = false;  // the even fit misses the edges clearly more than this one
};

// The edges' fit of t = (Start + Step × e) / (1 + Shrink × e), by least squares over
// t = Start + Step × e - Shrink × e × t; the even fit where that one is singular or its
// modules change by more than a third across the symbol.
void FitPerspective(const std::vector<double>& edges, const std::vector<int>& modules,
                    TimingFit& fit) {
    fit.Start = fit.Offset;
    fit.Step = fit.Pitch;
    fit.Shrink = 0;
    double m[3][3] = {};
    double y[3] = {};
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const double e = modules[k];
        const double row[3] = {1, e, -e * edges[k]};
        for (int i = 0; i < 3; ++i) {
            y[i] += row[i] * edges[k];
            for (int j = 0; j < 3; ++j)
                m[i][j] += row[i] * row[j];
        }
    }
    const auto det = [](const double(&a)[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    const double d = det(m);
    if (std::abs(d) < 1e-9) return;
    double solved[3] = {};
    for (int c = 0; c < 3; ++c) {
        double a[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                a[i][j] = j == c ? y[i] : m[i][j];
        solved[c] = det(a) / d;
    }
    if (std::abs(solved[2]) * fit.Modules > 1.0 / 3 || solved[1] <= 0) return;
    fit.Start = solved[0];
    fit.Step = solved[1];
    fit.Shrink = solved[2];
    double even = 0;
    double bent = 0;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        const double e = modules[k];
        even += std::pow(edges[k] - (fit.Offset + fit.Pitch * e), 2);
        bent += std::pow(edges[k] - (fit.Start + fit.Step * e) / (1 + fit.Shrink * e), 2);
    }
    // Clearly bent: the even line misses the edges by much more than grey edge pixels do.
    fit.Bent = even > 2.25 * bent &&
               even > std::pow(0.05 * fit.Pitch, 2) * static_cast<double>(edges.size());
}

// Walks the line through the middle of the finder's outer ring along one side, from `start`
// (on the symbol's edge) in direction `d`: the ring's 7 dark modules, then the timing
// pattern's light and dark modules, one module each, the last dark one at the symbol's far
// edge, then the quiet zone. None where the runs are not those of a Micro QR symbol.
std::optional<TimingFit> ReadTiming(const LuminanceGrid& lum, PicturePoint start, Vector d,
                                    double module, double threshold, bool reversed) {
    const double step = std::max(0.25, module / 8);
    const auto dark = [&](double t) {
        return (LevelAt(lum, Along(start, d, t)) < threshold) != reversed;
    };
    const double middle = kHalfFinder * module;
    // Before any walk, the module centres every Micro QR symbol has alike: the ring, the
    // separator, and the timing pattern's first module, near enough to the finder that a
    // perspective moves them little.
    for (const auto& [at, wanted] : {std::pair{3.5, true}, {7.5, false}, {8.5, true}}) {
        if (dark(at * module) != wanted) return std::nullopt;
    }
    // The symbol's edge: back from the middle of the ring to its first light point.
    double t = middle;
    while (dark(t - step)) {
        t -= step;
        if (middle - t > (kHalfFinder + 1) * module) return std::nullopt;
    }
    std::vector<double> edges{t - step / 2};
    std::vector<int> edgeModules{0};
    // Forward: the ring, then runs of alternating colour until the quiet zone.
    bool colour = true;
    double runStart = edges.front();
    int darkRuns = 0;
    const double farthest = middle + (MicroQrSize(kMicroQrVersions) + 2) * module;
    for (t = middle; t < farthest; t += step) {
        const PicturePoint p = Along(start, d, t);
        const bool here = Inside(lum, p) && dark(t);
        const double length = t - runStart;
        if (!colour && (length > kQuietRun * module || !Inside(lum, p))) {
            // The quiet zone: the symbol ended with the last dark run.
            if (darkRuns < 2 || darkRuns > kMicroQrVersions + 1) return std::nullopt;
            break;
        }
        if (!Inside(lum, p)) return std::nullopt;
        if (here == colour) {
            if (colour && edgeModules.size() > 1 && length > kLongestRun * module) {
                return std::nullopt;
            }
            continue;
        }
        const double edge = t - step / 2;
        const double run = edge - runStart;
        if (edgeModules.size() == 1) {
            // The end of the ring: 7 modules from the symbol's edge.
            if (std::abs(run - 7 * module) > 1.5 * module) return std::nullopt;
        } else if (run < kShortestRun * module || run > kLongestRun * module) {
            return std::nullopt;
        }
        if (colour && edgeModules.size() > 1) ++darkRuns;
        edges.push_back(edge);
        edgeModules.push_back(edgeModules.size() == 1 ? 7 : edgeModules.back() + 1);
        colour = here;
        runStart = edge;
    }
    if (t >= farthest) return std::nullopt;
    // The last edge is the far edge of the last dark module; a light run's start after it is
    // not counted.
    const int modules = edgeModules.back();
    if (modules != 7 + 2 * darkRuns || modules < MicroQrSize(1) ||
        modules > MicroQrSize(kMicroQrVersions)) {
        return std::nullopt;
    }
    const std::optional<AxisFit> line = FitModuleEdges(edges, edgeModules);
    if (!line) return std::nullopt;
    TimingFit fit{modules, line->Offset, line->Pitch};
    if (fit.Pitch < 0.7 * module || fit.Pitch > 1.3 * module) return std::nullopt;
    FitPerspective(edges, edgeModules, fit);
    return fit;
}

// How far the symbol's outer edge lies from `from`, inside a dark module next to it, walking
// out in direction `out`: where the level crosses the threshold into the quiet zone. None
// where no edge lies within 1.5 modules.
std::optional<double> EdgeDistance(const LuminanceGrid& lum, PicturePoint from, Vector out,
                                   double module, double threshold, bool reversed) {
    const double step = module / 10;
    const auto darkness = [&](double t) {
        const double level = LevelAt(lum, Along(from, out, t));
        return reversed ? level - threshold : threshold - level;
    };
    double before = darkness(0);
    if (before <= 0) return std::nullopt;
    for (double t = step; t <= 1.5 * module; t += step) {
        const double here = darkness(t);
        if (here <= 0) return t - step + step * before / (before - here);
        before = here;
    }
    return std::nullopt;
}

// The candidates of one corner of a finder, whose sides run from it in directions a and b.
void CandidatesAt(const LuminanceGrid& lum, PicturePoint corner, Vector a, Vector b,
                  const Finder& f, double threshold, bool reversed, int index,
                  std::vector<MicroQrCandidate>& out) {
    const auto alongA =
        ReadTiming(lum, Along(corner, b, 0.5 * f.ModuleY), a, f.ModuleX, threshold, reversed);
    if (!alongA) return;
    const auto alongB =
        ReadTiming(lum, Along(corner, a, 0.5 * f.ModuleX), b, f.ModuleY, threshold, reversed);
    if (!alongB || alongB->Modules != alongA->Modules) return;
    MicroQrCandidate c;
    c.Finder = index;
    c.Modules = alongA->Modules;
    c.Corner = corner;
    c.Reversed = reversed;
    c.Threshold = threshold;
    // The symbol from the front has its rows turned clockwise onto its columns.
    const bool frontAlongA = a.X * b.Y - a.Y * b.X > 0;
    for (const bool acrossA : {frontAlongA, !frontAlongA}) {
        const TimingFit& across = acrossA ? *alongA : *alongB;
        const TimingFit& down = acrossA ? *alongB : *alongA;
        c.Across = acrossA ? a : b;
        c.Down = acrossA ? b : a;
        c.AcrossPitch = across.Pitch;
        c.DownPitch = down.Pitch;
        c.AcrossStart = across.Start;
        c.AcrossStep = across.Step;
        c.AcrossShrink = across.Shrink;
        c.DownStart = down.Start;
        c.DownStep = down.Step;
        c.DownShrink = down.Shrink;
        out.push_back(c);
    }
    // Where the fits see a perspective, the even grids too: noisy edges can feign one, so
    // the even ones come first unless a fit is clearly bent.
    if (alongA->Shrink == 0 && alongB->Shrink == 0) return;
    const std::size_t end = out.size();
    for (std::size_t k = end - 2; k < end; ++k) {
        MicroQrCandidate even = out[k];
        const bool acrossA = even.Across.X == a.X && even.Across.Y == a.Y;
        const TimingFit& across = acrossA ? *alongA : *alongB;
        const TimingFit& down = acrossA ? *alongB : *alongA;
        even.AcrossStart = across.Offset;
        even.AcrossStep = across.Pitch;
        even.AcrossShrink = 0;
        even.DownStart = down.Offset;
        even.DownStep = down.Pitch;
        even.DownShrink = 0;
        out.push_back(even);
    }
    if (!alongA->Bent && !alongB->Bent) {
        std::rotate(out.end() - 4, out.end() - 2, out.end());
    }
}

// One side of a finder's corner, turned by some angle: the picture's directions along it and
// across it into the symbol, and the module sizes along and across, which a turned finder
// crossed along the picture's axes shows larger by 1 / cos.
struct Side {
    Vector Along;
    Vector Inward;
    double ModuleAlong = 0;
    double ModuleAcross = 0;
};

// The angle of one side: tried at every tilt, coarse then fine round the first that reads, the
// middle of the range its timing pattern reads over taken; then moved by the slope of the
// symbol's outer edge along it, measured beside the finder's ring and beside the pattern's
// last module. None where no tilt reads.
template <typename SideOf>
std::optional<double> SideAngle(const LuminanceGrid& lum, PicturePoint centre, SideOf sideOf,
                                double threshold, bool reversed) {
    const auto read = [&](double degrees) -> std::optional<std::pair<Side, TimingFit>> {
        const Side side = sideOf(degrees);
        const PicturePoint corner =
            Along(Along(centre, side.Along, -kHalfFinder * side.ModuleAlong), side.Inward,
                  -kHalfFinder * side.ModuleAcross);
        const auto fit = ReadTiming(lum, Along(corner, side.Inward, 0.5 * side.ModuleAcross),
                                    side.Along, side.ModuleAlong, threshold, reversed);
        if (!fit) return std::nullopt;
        return std::pair{side, *fit};
    };
    std::optional<double> coarse;
    for (int step = 0; step <= 2 * kCoarseTilts && !coarse; ++step) {
        const double degrees = (step % 2 == 0 ? 1 : -1) * ((step + 1) / 2) * kCoarseTilt;
        if (read(degrees)) coarse = degrees;
    }
    if (!coarse) return std::nullopt;
    std::vector<double> tilts;
    for (int step = -kFineTilts; step <= kFineTilts; ++step) {
        const double degrees = *coarse + step * kFineTilt;
        if (step == 0 || read(degrees)) tilts.push_back(degrees);
    }
    const double middle = tilts[tilts.size() / 2];
    const auto at = read(middle);
    if (!at) return middle;
    const auto& [side, fit] = *at;
    const PicturePoint corner = Along(Along(centre, side.Along, -kHalfFinder * side.ModuleAlong),
                                      side.Inward, -kHalfFinder * side.ModuleAcross);
    const PicturePoint line = Along(corner, side.Inward, 0.5 * side.ModuleAcross);
    const Vector out{-side.Inward.X, -side.Inward.Y};
    const double t1 = fit.Offset + fit.Pitch * kHalfFinder;
    const double t2 = fit.Offset + fit.Pitch * (fit.Modules - 0.5);
    const auto d1 =
        EdgeDistance(lum, Along(line, side.Along, t1), out, fit.Pitch, threshold, reversed);
    const auto d2 =
        EdgeDistance(lum, Along(line, side.Along, t2), out, fit.Pitch, threshold, reversed);
    if (!d1 || !d2) return middle;
    // The edge nearer the line at the far end: the side turns towards the symbol's inside.
    const double slope = (*d1 - *d2) / (t2 - t1);
    const Side turned = sideOf(middle + 1);
    const bool inwardIsPositive =
        turned.Along.X * side.Inward.X + turned.Along.Y * side.Inward.Y > 0;
    return middle + (inwardIsPositive ? 1 : -1) * std::atan(slope) * 180 / std::numbers::pi;
}

// The candidates of one finder: each of its corners where timing patterns of the same length
// run along both sides that meet there, read as the symbol seen from the front first, then
// mirrored.
void CandidatesOf(const LuminanceGrid& lum, const Finder& f, int index,
                  std::vector<MicroQrCandidate>& out) {
    const PicturePoint centre{f.X, f.Y};
    const double dark = LevelAt(lum, centre);
    // The light ring two modules out: along the picture's axes for a finder turned less than
    // about 30 degrees, along its diagonals for one turned more, whichever differs the more.
    double light = dark;
    for (const bool diagonal : {false, true}) {
        double level = 0;
        for (const Vector d : {Vector{1, 0}, Vector{-1, 0}, Vector{0, 1}, Vector{0, -1}}) {
            const Vector e = diagonal ? Vector{std::numbers::sqrt2 * (d.X - d.Y),
                                               std::numbers::sqrt2 * (d.X + d.Y)}
                                      : Vector{2 * d.X, 2 * d.Y};
            level += LevelAt(lum, {f.X + e.X * f.ModuleX, f.Y + e.Y * f.ModuleY}) / 4;
        }
        if (std::abs(level - dark) > std::abs(light - dark)) light = level;
    }
    if (std::abs(dark - light) < kLeastContrast) return;
    const bool reversed = dark > light;
    const double threshold = (dark + light) / 2;
    // The symbol's sides may lie at any angle to the picture's axes, and under a perspective
    // not quite at a right angle to each other: each side's angle is found on its own.
    for (const int sy : {-1, 1}) {
        for (const int sx : {-1, 1}) {
            // The side along the finder's rows (x) and the one along its columns (y), each
            // turned by `degrees`, the other side at a right angle to it.
            const auto rowSide = [&](double degrees) {
                const double angle = degrees * std::numbers::pi / 180;
                const Vector u{std::cos(angle), std::sin(angle)};
                return Side{{-sx * u.X, -sx * u.Y},
                            {sy * u.Y, -sy * u.X},
                            f.ModuleX * std::cos(angle),
                            f.ModuleY * std::cos(angle)};
            };
            const auto columnSide = [&](double degrees) {
                const Side r = rowSide(degrees);
                return Side{r.Inward, r.Along, r.ModuleAcross, r.ModuleAlong};
            };
            const std::optional<double> rowAngle =
                SideAngle(lum, centre, rowSide, threshold, reversed);
            if (!rowAngle) continue;
            const std::optional<double> columnAngle =
                SideAngle(lum, centre, columnSide, threshold, reversed);
            if (!columnAngle) continue;
            // Under a perspective the rows turn from the first row's angle down the symbol: the
            // grid of both sides' angles is tried, and then that of their mean, at a right
            // angle, which lies nearer the rows further in.
            std::vector<std::pair<double, double>> grids{{*rowAngle, *columnAngle}};
            if (std::abs(*rowAngle - *columnAngle) > kFineTilt / 2) {
                const double mean = (*rowAngle + *columnAngle) / 2;
                grids.emplace_back(mean, mean);
            }
            for (const auto& [rowDegrees, columnDegrees] : grids) {
                const Side row = rowSide(rowDegrees);
                const Side column = columnSide(columnDegrees);
                Finder turned = f;
                turned.ModuleX = row.ModuleAlong;
                turned.ModuleY = column.ModuleAlong;
                const PicturePoint corner =
                    Along(Along(centre, row.Along, -kHalfFinder * turned.ModuleX), column.Along,
                          -kHalfFinder * turned.ModuleY);
                CandidatesAt(lum, corner, row.Along, column.Along, turned, threshold, reversed,
                             index, out);
            }
        }
    }
}

// Whether `p` lies inside the quadrilateral of a symbol's corners, taken in order.
bool Within(const SymbolCorners& corners, PicturePoint p) {
    int positive = 0;
    int negative = 0;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const PicturePoint a = corners[k];
        const PicturePoint b = corners[(k + 1) % corners.size()];
        const double side = (b.X - a.X) * (p.Y - a.Y) - (b.Y - a.Y) * (p.X - a.X);
        positive += side > 0 ? 1 : 0;
        negative += side < 0 ? 1 : 0;
    }
    return positive == 0 || negative == 0;
}

// The point of module edges (across, down) of a candidate.
PicturePoint EdgePoint(const MicroQrCandidate& c, double across, double down) {
    // The projective grid whose first row and column are the two timing patterns' fits.
    const PicturePoint origin =
        Along(Along(c.Corner, c.Across, c.AcrossStart), c.Down, c.DownStart);
    const double denominator = 1 + c.AcrossShrink * across + c.DownShrink * down;
    const double u = across * (c.AcrossStep - c.AcrossShrink * c.AcrossStart) / denominator;
    const double v = down * (c.DownStep - c.DownShrink * c.DownStart) / denominator;
    return Along(Along(origin, c.Across, u), c.Down, v);
}

std::string Counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

std::size_t MicroQrLocator::Find(LocatorPicture& picture) {
    PictureReading& reading = picture.Reading;
    candidates_.clear();
    finders_ = 0;
    // The exact locator reads a picture whose dark pixels all lie in the one symbol it read:
    // there is no other symbol to look for.
    for (const SymbolRead& r : reading.Reads) {
        if (r.Locator == LocatorKind::Exact) return 0;
    }
    std::vector<Finder> finders;
    if (reading.FindersSearched) {
        // The anywhere locator looked already: its finders, on its grey levels.
        for (const FinderSeen& f : reading.Finders)
            finders.push_back({f.Centre.X, f.Centre.Y, f.Module, f.Module});
    } else {
        if (!picture.LuminanceRead) {
            InStage(DecodeStage::ReadLuminance, [&] {
                ReadLuminance(picture.Binarized, picture.FileBytes, reading.Luminance,
                              picture.Blocks);
            });
            picture.LuminanceRead = true;
        }
        InStage(DecodeStage::GroupFinders, [&] {
            // The blocks stay for the locators after this one.
            BlockExtremes blocks = picture.Blocks;
            const LocalThreshold threshold(std::move(blocks));
            for (const FinderPattern& f : FindFinderPatterns(reading.Luminance, threshold))
                finders.push_back({f.X, f.Y, f.ModuleX, f.ModuleY});
        });
    }
    finders_ = finders.size();
    const std::size_t looked = std::min(finders.size(), kMostFinders);
    for (std::size_t k = 0; k < looked; ++k) {
        // A finder of a symbol read already is no Micro QR symbol's.
        const PicturePoint centre{finders[k].X, finders[k].Y};
        if (std::ranges::any_of(reading.Reads,
                                [&](const SymbolRead& r) { return Within(r.Corners, centre); })) {
            continue;
        }
        CandidatesOf(reading.Luminance, finders[k], static_cast<int>(k), candidates_);
    }
    return candidates_.size();
}

CandidateSample MicroQrLocator::Sample(LocatorPicture& picture, std::size_t k) {
    const MicroQrCandidate& c = candidates_[k];
    const LuminanceGrid& lum = picture.Reading.Luminance;
    const int n = c.Modules;
    SampledSymbol s;
    s.Type = SymbolType::MicroQr;
    s.Size = s.Height = n;
    s.Modules.Reset(n, n);
    // Modules of 3 pixels or more are read from five points round their centre.
    const double reach = std::min(c.AcrossPitch, c.DownPitch) >= 3 ? 0.25 : 0;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            double level = 0;
            const double offsets[5][2] = {
                {0, 0}, {-reach, -reach}, {reach, -reach}, {-reach, reach}, {reach, reach}};
            for (const auto& o : offsets)
                level += LevelAt(lum, EdgePoint(c, column + 0.5 + o[0], row + 0.5 + o[1])) / 5;
            s.Modules.At(column, row) = ((level < c.Threshold) != c.Reversed) ? 1 : 0;
        }
    }
    s.Corners = {EdgePoint(c, 0, 0), EdgePoint(c, n, 0), EdgePoint(c, n, n), EdgePoint(c, 0, n)};
    s.ModulePitchX = c.AcrossPitch;
    s.ModulePitchY = c.DownPitch;
    // Turned clockwise by the angle that takes the upright symbol's columns (down the picture)
    // to where they run; seen from behind where its rows run anticlockwise of its columns.
    s.Orientation = std::abs(c.Down.Y) >= std::abs(c.Down.X) ? (c.Down.Y > 0 ? 0 : 180)
                    : c.Down.X < 0                           ? 90
                                                             : 270;
    s.Mirrored = c.Across.X * c.Down.Y - c.Across.Y * c.Down.X < 0;
    s.Reversed = c.Reversed;
    s.Locator = LocatorKind::Anywhere;
    s.Sampling = SamplingKind::Anywhere;
    CandidateSample out;
    out.Corners = s.Corners;
    out.Symbol = std::move(s);
    return out;
}

std::string MicroQrLocator::NothingRead(const PictureReading&,
                                        std::vector<DroppedCandidate>& dropped) const {
    if (finders_ == 0) return "no finder pattern";
    const std::string seen = Counted(finders_, "finder pattern");
    if (candidates_.empty()) return seen + ", none with a Micro QR symbol's timing patterns";
    return seen + ", " + Counted(dropped.size(), "Micro QR candidate") + ", none read";
}

}  // namespace velmira::decoder

#include "decoder/locate/SymbolCandidates.h"
#include "decoder/geometry/SymbolSize.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace velmira::decoder {

namespace {

// The timing pattern's runs lie between the finders' rings: 7 modules and 7 more.
constexpr int kModulesBesideTimingRuns = 14;
// Row and column 6 of the symbol, the timing patterns, lie 3 modules past the finder centres.
constexpr double kTimingOffset = 3;
// Finders of one symbol measure modules of about one size.
constexpr double kModuleRatio = 1.4;
// How far a side may lean off the picture's axis, and how far two sides may differ in length:
// a module or two for the centres' rounding, and a few per cent for a picture scaled unevenly.
constexpr double kAxisModules = 1.5;
constexpr double kSideModules = 2;
constexpr double kSideShare = 0.05;
// The timing count agrees with the finders' estimate within this many modules.
constexpr int kTimingAgreement = 2;
// The pitch a timing pattern shows lies this near the finders' pitch.
constexpr double kPitchShare = 0.3;
// The levels are read this share in from the purest end of the samples: 1 / 10.
constexpr std::size_t kPurestShare = 10;
// How much a pitch unlike the finders' counts against a fit, beside the mean squared distance
// of its edges from whole modules: a pitch 20 % off weighs as much as edges a third of a module
// off.
constexpr double kPitchWeight = 4;
// Runs of a timing pattern that damaged modules may have merged away: two modules' worth.
constexpr int kMostMergedRuns = 4;
// Half a finder, from its centre to its outer edge.
constexpr double kHalfFinderModules = 3.5;
// A run read from the picture's edge matches its modules within half a module and a pixel.
constexpr double kRingTolerance = 0.5;
constexpr double kRingPixels = 1;
// The grey levels of a finder's centre and its light ring differ at least so much.
constexpr int kFlatContrast = 32;
// Candidates of a finder the picture's edge cuts, at most: each is tried only where nothing
// else read its two finders.
constexpr std::size_t kMostEdgeCandidates = 8;
// A neighbour's finder on a side measures the ends' module within this share, across and down.
constexpr double kFinderLikeness = 0.2;
// The other groupings tried of finders whose group was not read, at most, for each group.
constexpr std::size_t kRegroupings = 4;

double Length(PicturePoint v) {
    return std::hypot(v.X, v.Y);
}
PicturePoint Minus(PicturePoint a, PicturePoint b) {
    return {a.X - b.X, a.Y - b.Y};
}
PicturePoint Centre(const FinderPattern& f) {
    return {f.X, f.Y};
}

// Whether a side runs along one of the picture's axes, and along which.
bool AxisParallel(PicturePoint side, double module, bool& horizontal) {
    const double along = std::max(std::abs(side.X), std::abs(side.Y));
    const double across = std::min(std::abs(side.X), std::abs(side.Y));
    horizontal = std::abs(side.X) >= std::abs(side.Y);
    return across <= kAxisModules * module + kSideShare * along;
}

// The symbol size nearest to `estimate`, version 1 to 40.
int NearestSymbolSize(double estimate) {
    const long version =
        std::lround((estimate - (kSmallestSymbol - kModulesPerVersion)) / kModulesPerVersion);
    return SizeOfVersion(static_cast<int>(std::clamp(version, 1L, 40L)));
}

std::uint8_t PixelAt(const LuminanceGrid& lum, double x, double y, bool& inside) {
    const long long px = static_cast<long long>(std::floor(x));
    const long long py = static_cast<long long>(std::floor(y));
    inside = px >= 0 && py >= 0 && px < lum.Width() && py < lum.Height();
    return inside ? lum.Row(py)[static_cast<std::size_t>(px)] : 0;
}

// The grey levels of the symbol's dark and light modules as its finders show them: the
// centre square and outer ring are dark modules, the ring between them light ones, whatever
// the reflectance. Read at module centres, away from edges that a zoom has blurred.
void MeasureLevels(const LuminanceGrid& lum, const std::array<const FinderPattern*, 3>& finders,
                   SymbolCandidate& c) {
    std::vector<std::uint8_t> dark;
    std::vector<std::uint8_t> light;
    for (const FinderPattern* f : finders) {
        for (int j = -3; j <= 3; ++j) {
            for (int i = -3; i <= 3; ++i) {
                bool inside = false;
                const std::uint8_t v =
                    PixelAt(lum, f->X + i * f->ModuleX, f->Y + j * f->ModuleY, inside);
                if (!inside) continue;
                (std::max(std::abs(i), std::abs(j)) == 2 ? light : dark).push_back(v);
            }
        }
    }
    // Modules of a pixel or two leave many samples grey, on an edge: each level is taken
    // from its purest samples, a tenth in from the far end, as a few of them always are.
    const auto purest = [](std::vector<std::uint8_t>& v, bool darkest) {
        std::sort(v.begin(), v.end());
        if (!darkest) std::reverse(v.begin(), v.end());
        return v[v.size() / kPurestShare];
    };
    const bool reversed = c.Reversed;
    c.DarkLevel = dark.empty() ? 0 : purest(dark, !reversed);
    c.LightLevel = light.empty() ? 255 : purest(light, reversed);
    c.Threshold = static_cast<std::uint8_t>((c.DarkLevel + c.LightLevel + 1) / 2);
}

// Whether a finder of about the module size lies on the side from finder a to finder b,
// between its ends. A symbol's own sides run along its rows and columns 3, whose 7 modules
// across hold timing modules, never the 7 dark ones of a finder's ring; the finders of labels
// a module or two apart on a sheet do line up so, a neighbour's between two of their own.
bool FinderOnSide(const std::vector<FinderPattern>& finders, int a, int b, double module) {
    const PicturePoint from = Centre(finders[static_cast<std::size_t>(a)]);
    const PicturePoint side = Minus(Centre(finders[static_cast<std::size_t>(b)]), from);
    const double length = Length(side);
    if (length <= 0) return false;
    for (std::size_t k = 0; k < finders.size(); ++k) {
        if (static_cast<int>(k) == a || static_cast<int>(k) == b) continue;
        const FinderPattern& f = finders[k];
        // A finder as square as the ends' and as wide, crossed by as many scanned rows as
        // its centre square is tall, not a few data modules that look like one across and
        // not down; and a finder and a gap clear of either end.
        if (std::abs(f.ModuleX - module) > kFinderLikeness * module ||
            std::abs(f.ModuleY - module) > kFinderLikeness * module || f.Rows < module) {
            continue;
        }
        const PicturePoint to = Minus(Centre(f), from);
        const double along = (to.X * side.X + to.Y * side.Y) / length;
        const double across = std::abs(to.X * side.Y - to.Y * side.X) / length;
        const double clear = (kFinderModules + 1) * module;
        if (along >= clear && along <= length - clear && across <= module) return true;
    }
    return false;
}

// Orientation from where the symbol's own downward axis points in the picture.
int OrientationOf(PicturePoint down) {
    if (std::abs(down.Y) >= std::abs(down.X)) return down.Y > 0 ? 0 : 180;
    return down.X < 0 ? 90 : 270;
}

SymbolCandidate MakeCandidate(const std::vector<FinderPattern>& finders, int tl, int tr, int bl,
                              bool mirrored, const LuminanceGrid& lum) {
    SymbolCandidate c;
    c.Finders = {tl, tr, bl};
    c.TopLeft = Centre(finders[static_cast<std::size_t>(tl)]);
    c.TopRight = Centre(finders[static_cast<std::size_t>(tr)]);
    c.BottomLeft = Centre(finders[static_cast<std::size_t>(bl)]);
    c.Mirrored = mirrored;
    c.Orientation = OrientationOf(Minus(c.BottomLeft, c.TopLeft));
    c.Reversed = finders[static_cast<std::size_t>(tl)].Reversed;
    const std::array<const FinderPattern*, 3> three = {&finders[static_cast<std::size_t>(tl)],
                                                       &finders[static_cast<std::size_t>(tr)],
                                                       &finders[static_cast<std::size_t>(bl)]};
    c.ModulePitch = 0;
    for (const FinderPattern* f : three)
        c.ModulePitch += f->Module() / 3;
    const double side =
        (Length(Minus(c.TopRight, c.TopLeft)) + Length(Minus(c.BottomLeft, c.TopLeft))) / 2;
    c.Modules = NearestSymbolSize(side / c.ModulePitch + kModulesBesideFinderCentres);
    MeasureLevels(lum, three, c);
    return c;
}

// Whether a finder outside the candidate lies on its area, the box of its finder centres
// widened by the finders' half width.
bool CoversOtherFinder(const std::vector<FinderPattern>& finders, const SymbolCandidate& c) {
    const double margin = (kFinderModules / 2.0) * c.ModulePitch;
    const double corners[3][2] = {
        {c.TopLeft.X, c.TopLeft.Y}, {c.TopRight.X, c.TopRight.Y}, {c.BottomLeft.X, c.BottomLeft.Y}};
    // The fourth corner of the box is that of the other three.
    const double farX = c.TopRight.X + c.BottomLeft.X - c.TopLeft.X;
    const double farY = c.TopRight.Y + c.BottomLeft.Y - c.TopLeft.Y;
    double left = farX, right = farX, top = farY, bottom = farY;
    for (const auto& p : corners) {
        left = std::min(left, p[0]);
        right = std::max(right, p[0]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    for (std::size_t k = 0; k < finders.size(); ++k) {
        if (std::find(c.Finders.begin(), c.Finders.end(), static_cast<int>(k)) != c.Finders.end())
            continue;
        const FinderPattern& f = finders[k];
        if (f.X >= left - margin && f.X <= right + margin && f.Y >= top - margin &&
            f.Y <= bottom + margin) {
            return true;
        }
    }
    return false;
}

// The runs of a line of modules laid on a grid of whole modules: each run's module count
// from where its edges fall on the grid, the pitch being the line's length over the total.
struct ModuleFit {
    int Total = 0;
    std::vector<int> PerRun;
};

// Tries the totals from as many modules as runs to four more (each damaged module merges
// three runs into one) that make a symbol size, 4 × version + 3 modules between the rings,
// and keeps the one whose run edges fall nearest to whole modules (least squares) on a pitch
// nearest the finders', every run at least one module long and the pitch near the finders'.
// Rounding each run alone fails on modules of 1.25 px, whose single-module runs are 1 or 2 px.
std::optional<ModuleFit> FitModules(const std::vector<int>& runs, double finderPitch) {
    long span = 0;
    for (const int r : runs)
        span += r;
    std::optional<ModuleFit> best;
    double bestResidual = 0;
    const int fewest = static_cast<int>(runs.size());
    for (int total = fewest; total <= fewest + kMostMergedRuns; ++total) {
        if ((total + kModulesBesideTimingRuns - kSmallestSymbol) % kModulesPerVersion != 0)
            continue;
        const double unit = static_cast<double>(span) / total;
        if (std::abs(unit - finderPitch) > kPitchShare * finderPitch) continue;
        ModuleFit fit;
        double residual = 0;
        long edge = 0;
        long previous = 0;
        bool whole = true;
        for (const int r : runs) {
            edge += r;
            const double at = static_cast<double>(edge) / unit;
            const long modules = std::lround(at);
            residual += (at - static_cast<double>(modules)) * (at - static_cast<double>(modules));
            whole = whole && modules > previous;
            fit.PerRun.push_back(static_cast<int>(modules - previous));
            previous = modules;
        }
        fit.Total = total;
        // On modules of 1.25 px the runs of 1 and 2 px also fit a pitch of 1 px well, so
        // the distance from the finders' pitch weighs in too.
        const double deviation = unit / finderPitch - 1;
        residual =
            residual / static_cast<double>(runs.size()) + kPitchWeight * deviation * deviation;
        if (whole && (!best || residual < bestResidual)) {
            best = fit;
            bestResidual = residual;
        }
    }
    return best;
}

bool TimingAgrees(const LuminanceGrid& lum, const SymbolCandidate& c) {
    const TimingCount row = CountTimingModules(lum, c, false);
    const TimingCount column = CountTimingModules(lum, c, true);
    return row.Runs > 0 && column.Runs > 0 &&
           std::abs(row.Modules - c.Modules) <= kTimingAgreement &&
           std::abs(column.Modules - c.Modules) <= kTimingAgreement;
}

}  // namespace

std::vector<SymbolCandidate> GroupFinders(const std::vector<FinderPattern>& finders,
                                          const LuminanceGrid& luminance) {
    struct Ranked {
        SymbolCandidate Normal;
        int Mirror = 0;  // index of the normal reading's top-right finder when mirrored
        std::tuple<bool, bool, double> Key;  // crosses, timing disagrees, side mismatch
    };
    std::vector<Ranked> ranked;
    const int n = static_cast<int>(finders.size());
    for (int a = 0; a < n; ++a) {
        const FinderPattern& fa = finders[static_cast<std::size_t>(a)];
        for (int b = 0; b < n; ++b) {
            if (b == a) continue;
            const FinderPattern& fb = finders[static_cast<std::size_t>(b)];
            if (fb.Reversed != fa.Reversed) continue;
            const double moduleAB = std::max(fa.Module(), fb.Module());
            if (moduleAB > kModuleRatio * std::min(fa.Module(), fb.Module())) continue;
            const PicturePoint ab = Minus(Centre(fb), Centre(fa));
            bool abHorizontal = false;
            if (!AxisParallel(ab, moduleAB, abHorizontal)) continue;
            for (int c = b + 1; c < n; ++c) {
                if (c == a) continue;
                const FinderPattern& fc = finders[static_cast<std::size_t>(c)];
                if (fc.Reversed != fa.Reversed) continue;
                const double largest = std::max(moduleAB, fc.Module());
                const double smallest = std::min({fa.Module(), fb.Module(), fc.Module()});
                if (largest > kModuleRatio * smallest) continue;
                const PicturePoint ac = Minus(Centre(fc), Centre(fa));
                bool acHorizontal = false;
                if (!AxisParallel(ac, largest, acHorizontal) || acHorizontal == abHorizontal)
                    continue;
                const double lengthAB = Length(ab);
                const double lengthAC = Length(ac);
                const double mismatch = std::abs(lengthAB - lengthAC);
                if (mismatch > kSideModules * largest + kSideShare * std::max(lengthAB, lengthAC))
                    continue;
                const double pitch = (fa.Module() + fb.Module() + fc.Module()) / 3;
                if (FinderOnSide(finders, a, b, pitch) || FinderOnSide(finders, a, c, pitch))
                    continue;
                const double estimate =
                    (lengthAB + lengthAC) / 2 / pitch + kModulesBesideFinderCentres;
                if (estimate < kSmallestSymbol - kTimingAgreement ||
                    estimate > kLargestSymbol + kTimingAgreement) {
                    continue;
                }
                // Upright, the first row runs a quarter turn anticlockwise of the first column
                // (y grows downward): the normal reading has ab × ac > 0 with b at the top right.
                const bool bFirst = ab.X * ac.Y - ab.Y * ac.X > 0;
                Ranked r;
                r.Normal =
                    MakeCandidate(finders, a, bFirst ? b : c, bFirst ? c : b, false, luminance);
                r.Normal.CrossesOther = CoversOtherFinder(finders, r.Normal);
                r.Key = {r.Normal.CrossesOther, !TimingAgrees(luminance, r.Normal),
                         mismatch / std::max(lengthAB, lengthAC)};
                ranked.push_back(r);
            }
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& x, const Ranked& y) { return x.Key < y.Key; });
    // The group that claimed each finder, and each group's readings in the order tried.
    std::vector<int> owner(static_cast<std::size_t>(n), -1);
    std::vector<std::vector<SymbolCandidate>> groups;
    const auto readings = [&](const Ranked& r, int group) {
        const auto& f = r.Normal.Finders;
        SymbolCandidate normal = r.Normal;
        normal.Group = group;
        SymbolCandidate mirrored = MakeCandidate(finders, f[0], f[2], f[1], true, luminance);
        mirrored.CrossesOther = normal.CrossesOther;
        mirrored.Group = group;
        groups[static_cast<std::size_t>(group)].push_back(normal);
        groups[static_cast<std::size_t>(group)].push_back(mirrored);
    };
    std::vector<bool> chosen(ranked.size(), false);
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        const auto& f = ranked[k].Normal.Finders;
        if (owner[static_cast<std::size_t>(f[0])] >= 0 ||
            owner[static_cast<std::size_t>(f[1])] >= 0 ||
            owner[static_cast<std::size_t>(f[2])] >= 0) {
            continue;
        }
        const int group = static_cast<int>(groups.size());
        for (const int i : f)
            owner[static_cast<std::size_t>(i)] = group;
        groups.emplace_back();
        readings(ranked[k], group);
        chosen[k] = true;
    }
    // A group not read leaves its finders to the groupings ranked after it: a label's own
    // finders that a grouping with a neighbour's or a stray finder took read as their own
    // symbol then. Those groupings join the group, so that they are tried only where it was
    // not read, and only those of finders no other group claimed.
    std::vector<std::size_t> regrouped(groups.size(), 0);
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        if (chosen[k]) continue;
        int group = -1;
        bool alone = true;
        for (const int i : ranked[k].Normal.Finders) {
            const int o = owner[static_cast<std::size_t>(i)];
            if (o < 0) continue;
            alone = alone && (group < 0 || group == o);
            group = o;
        }
        if (!alone || group < 0 || regrouped[static_cast<std::size_t>(group)] == kRegroupings)
            continue;
        ++regrouped[static_cast<std::size_t>(group)];
        readings(ranked[k], group);
    }
    std::vector<SymbolCandidate> out;
    for (const std::vector<SymbolCandidate>& g : groups)
        out.insert(out.end(), g.begin(), g.end());
    return out;
}

// The finder that the picture's edge cuts on the line through `f`'s centre towards the edge
// (dx, dy), one of the four axis directions: read from the edge, what is left of a finder of
// f's modules, up to its outer ring's far side, which a light module follows. Its centre lies
// 3.5 modules back from there, on or past the edge. None where the line shows no such rest.
std::optional<FinderPattern> CutFinderToward(const LuminanceGrid& lum, const FinderPattern& f,
                                             int dx, int dy) {
    const double module = f.Module();
    const long long w = lum.Width();
    const long long h = lum.Height();
    const long long fx = static_cast<long long>(std::floor(f.X));
    const long long fy = static_cast<long long>(std::floor(f.Y));
    bool inside = false;
    const int dark = PixelAt(lum, f.X, f.Y, inside);
    const int light = PixelAt(lum, f.X + 2 * module, f.Y, inside);
    if (!inside || std::abs(dark - light) < kFlatContrast) return std::nullopt;
    const int threshold = (dark + light + 1) / 2;
    const bool darkBelow = dark < light;
    // From the edge towards f, up to f's own outer ring.
    const long long reach = dx < 0 ? fx : dx > 0 ? w - 1 - fx : dy < 0 ? fy : h - 1 - fy;
    const long long steps = reach - static_cast<long long>(std::ceil(kHalfFinderModules * module));
    if (steps <= 0 || steps > static_cast<long long>((kLargestSymbol + 4) * module)) {
        return std::nullopt;
    }
    std::vector<int> runs;
    std::vector<bool> colours;  // true: the colour of f's centre
    for (long long t = 0; t < steps && runs.size() < 6; ++t) {
        const long long x = dx < 0 ? t : dx > 0 ? w - 1 - t : fx;
        const long long y = dy < 0 ? t : dy > 0 ? h - 1 - t : fy;
        const int v = lum.Row(y)[static_cast<std::size_t>(x)];
        const bool like = (v < threshold) == darkBelow;
        if (runs.empty() || colours.back() != like) {
            runs.push_back(0);
            colours.push_back(like);
        }
        ++runs.back();
    }
    const double slack = kRingTolerance * module + kRingPixels;
    const auto about = [&](std::size_t k, double modules) {
        return k < runs.size() && std::abs(runs[k] - modules * module) <= slack;
    };
    const auto atMost = [&](std::size_t k, double modules) {
        return k < runs.size() && runs[k] <= modules * module + slack;
    };
    // Which run is the outer ring's far side: the edge cuts the outer ring, the light ring
    // or the centre square.
    std::optional<std::size_t> ring;
    if (!runs.empty() && colours[0]) {
        if (atMost(0, 1) && about(1, 1) && about(2, 3) && about(3, 1) && about(4, 1)) {
            ring = 4;
        } else if (atMost(0, 3) && about(1, 1) && about(2, 1)) {
            ring = 2;
        }
    } else if (atMost(0, 1) && about(1, 3) && about(2, 1) && about(3, 1)) {
        ring = 3;
    }
    if (!ring || *ring + 1 >= runs.size()) return std::nullopt;  // a light run must follow
    long long end = 0;
    for (std::size_t k = 0; k <= *ring; ++k)
        end += runs[k];
    const double back = static_cast<double>(end) - kHalfFinderModules * module;
    FinderPattern cut = f;
    cut.Rows = 0;
    if (dx != 0) cut.X = dx < 0 ? back : static_cast<double>(w) - back;
    if (dy != 0) cut.Y = dy < 0 ? back : static_cast<double>(h) - back;
    return cut;
}

std::vector<SymbolCandidate> EdgeCandidates(const std::vector<FinderPattern>& found,
                                            const std::vector<bool>& foundClaimed,
                                            const LuminanceGrid& luminance, int firstGroup) {
    // The finders no group took, and beside them those the edge cuts on their lines.
    std::vector<FinderPattern> finders = found;
    std::vector<bool> claimed = foundClaimed;
    for (std::size_t k = 0; k < found.size(); ++k) {
        if (foundClaimed[k]) continue;
        for (const auto& [dx, dy] :
             {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
            if (finders.size() - found.size() >= kMostEdgeCandidates) break;
            if (const auto cut = CutFinderToward(luminance, found[k], dx, dy)) {
                finders.push_back(*cut);
                claimed.push_back(false);
            }
        }
    }
    std::vector<FinderPattern> all = finders;
    std::vector<SymbolCandidate> out;
    const int n = static_cast<int>(finders.size());
    const double width = static_cast<double>(luminance.Width());
    const double height = static_cast<double>(luminance.Height());
    int group = firstGroup;
    // The third finder at `at`, of the pair's modules, where the picture's edge cuts its square;
    // the corner finder and the two ends of its sides given in any order.
    const auto tryThird = [&](int a, int b, PicturePoint at, bool thirdIsCorner) {
        const FinderPattern& fa = finders[static_cast<std::size_t>(a)];
        const FinderPattern& fb = finders[static_cast<std::size_t>(b)];
        const double module = (fa.Module() + fb.Module()) / 2;
        const double half = (kFinderModules / 2.0) * module;
        const bool inside =
            at.X - half >= 0 && at.Y - half >= 0 && at.X + half <= width && at.Y + half <= height;
        const bool near =
            at.X > -half && at.Y > -half && at.X < width + half && at.Y < height + half;
        if (inside || !near || out.size() >= 2 * kMostEdgeCandidates) return;
        FinderPattern third;
        third.X = at.X;
        third.Y = at.Y;
        third.ModuleX = (fa.ModuleX + fb.ModuleX) / 2;
        third.ModuleY = (fa.ModuleY + fb.ModuleY) / 2;
        third.Reversed = fa.Reversed;
        all.resize(finders.size());
        all.push_back(third);
        const int t = n;
        // The corner and the ends of its two sides; the normal reading has its first row a
        // quarter turn anticlockwise of its first column, as GroupFinders has it.
        const int corner = thirdIsCorner ? t : a;
        const int end1 = thirdIsCorner ? a : b;
        const int end2 = t == corner ? b : t;
        const PicturePoint c0 = Centre(all[static_cast<std::size_t>(corner)]);
        const PicturePoint s1 = Minus(Centre(all[static_cast<std::size_t>(end1)]), c0);
        const PicturePoint s2 = Minus(Centre(all[static_cast<std::size_t>(end2)]), c0);
        const bool firstAcross = s1.X * s2.Y - s1.Y * s2.X > 0;
        const int tr = firstAcross ? end1 : end2;
        const int bl = firstAcross ? end2 : end1;
        SymbolCandidate normal = MakeCandidate(all, corner, tr, bl, false, luminance);
        if (normal.Modules < kSmallestSymbol) return;
        // Data modules may look like a finder; the check of the read decides.
        normal.CrossesOther = CoversOtherFinder(all, normal);
        normal.Group = group;
        SymbolCandidate mirrored = MakeCandidate(all, corner, bl, tr, true, luminance);
        mirrored.CrossesOther = normal.CrossesOther;
        mirrored.Group = group;
        out.push_back(normal);
        out.push_back(mirrored);
        ++group;
    };
    for (int a = 0; a < n; ++a) {
        if (claimed[static_cast<std::size_t>(a)]) continue;
        const FinderPattern& fa = finders[static_cast<std::size_t>(a)];
        for (int b = a + 1; b < n; ++b) {
            if (claimed[static_cast<std::size_t>(b)]) continue;
            const FinderPattern& fb = finders[static_cast<std::size_t>(b)];
            if (fb.Reversed != fa.Reversed) continue;
            const double module = std::max(fa.Module(), fb.Module());
            if (module > kModuleRatio * std::min(fa.Module(), fb.Module())) continue;
            const PicturePoint ab = Minus(Centre(fb), Centre(fa));
            const PicturePoint turned = {-ab.Y, ab.X};  // ab a quarter turn clockwise
            bool horizontal = false;
            if (AxisParallel(ab, module, horizontal)) {
                // A side: the third finder beside either end, on either side of it.
                const double modules = Length(ab) / module + kModulesBesideFinderCentres;
                if (modules < kSmallestSymbol - kTimingAgreement ||
                    modules > kLargestSymbol + kTimingAgreement) {
                    continue;
                }
                for (const double sign : {1.0, -1.0}) {
                    const PicturePoint off = {sign * turned.X, sign * turned.Y};
                    tryThird(a, b, {fa.X + off.X, fa.Y + off.Y}, false);
                    tryThird(b, a, {fb.X + off.X, fb.Y + off.Y}, false);
                }
                continue;
            }
            // A diagonal, the top-right and bottom-left finders: the corner lies off its
            // middle by half the diagonal, a quarter turn either way.
            if (std::abs(std::abs(ab.X) - std::abs(ab.Y)) >
                kSideModules * module + kSideShare * Length(ab)) {
                continue;
            }
            const double modules =
                Length(ab) / std::sqrt(2.0) / module + kModulesBesideFinderCentres;
            if (modules < kSmallestSymbol - kTimingAgreement ||
                modules > kLargestSymbol + kTimingAgreement) {
                continue;
            }
            const PicturePoint middle = {(fa.X + fb.X) / 2, (fa.Y + fb.Y) / 2};
            for (const double sign : {0.5, -0.5}) {
                tryThird(a, b, {middle.X + sign * turned.X, middle.Y + sign * turned.Y}, true);
            }
        }
    }
    return out;
}

TimingLine ReadTimingLine(const LuminanceGrid& luminance, const SymbolCandidate& candidate,
                          bool column) {
    const PicturePoint to = column ? candidate.BottomLeft : candidate.TopRight;
    const PicturePoint other = column ? candidate.TopRight : candidate.BottomLeft;
    const PicturePoint along = Minus(to, candidate.TopLeft);
    const PicturePoint aside = Minus(other, candidate.TopLeft);
    const double length = Length(along);
    const double asideLength = Length(aside);
    TimingLine line;
    if (length < 1 || asideLength < 1 || candidate.ModulePitch <= 0) return line;
    line.AlongX = std::abs(along.X) >= std::abs(along.Y);
    // One step a pixel along the side, on the line 3 modules towards the third finder.
    const double offset = kTimingOffset * candidate.ModulePitch / asideLength;
    const PicturePoint start = {candidate.TopLeft.X + aside.X * offset,
                                candidate.TopLeft.Y + aside.Y * offset};
    const int steps = static_cast<int>(std::lround(length));
    std::vector<int> runs;
    // Where the runs change, on the line's axis: between the two pixels on either side of the
    // change, moved by the share of the new colour that their grey levels show, so that the
    // edges of a zoomed picture are placed to a fraction of a pixel.
    std::vector<double> changes;
    bool previous = true;
    double previousCentre = 0;
    int previousLevel = 0;
    const auto newShare = [&](int level, bool toDark) {
        const int old = toDark ? candidate.LightLevel : candidate.DarkLevel;
        const int fresh = toDark ? candidate.DarkLevel : candidate.LightLevel;
        if (old == fresh)
            return toDark == ((level < candidate.Threshold) != candidate.Reversed) ? 1.0 : 0.0;
        return std::clamp(static_cast<double>(level - old) / (fresh - old), 0.0, 1.0);
    };
    for (int t = 0; t <= steps; ++t) {
        // The step's product before the quotient: a finder centre on a pixel's edge (even
        // module widths) then lands on each next edge exactly, not a rounding short of it on
        // the pixel before, which would read that pixel twice and skip one.
        const double x = start.X + along.X * t / length;
        const double y = start.Y + along.Y * t / length;
        bool inside = false;
        const std::uint8_t v = PixelAt(luminance, x, y, inside);
        const bool dark = inside && ((v < candidate.Threshold) != candidate.Reversed);
        const double centre = std::floor(line.AlongX ? x : y) + 0.5;
        if (t == 0 && !dark) return line;  // not in the first finder's ring
        if (t == 0 || dark != previous) {
            runs.push_back(0);
            if (t > 0) {
                const double shares = newShare(v, dark) + newShare(previousLevel, dark);
                changes.push_back(centre > previousCentre ? centre + 0.5 - shares
                                                          : centre - 0.5 + shares);
            }
        }
        ++runs.back();
        previous = dark;
        previousCentre = centre;
        previousLevel = v;
    }
    // The first and last runs are the finders' rings, the last dark too.
    if (!previous || runs.size() < 3) return line;
    const std::vector<int> inner(runs.begin() + 1, runs.end() - 1);
    const auto fit = FitModules(inner, candidate.ModulePitch);
    if (!fit) return line;
    line.Count.Runs = static_cast<int>(inner.size());
    line.Count.Modules = fit->Total + kModulesBesideTimingRuns;
    int edge = kFinderModules;
    line.Edges.push_back(changes.front());
    line.EdgeModules.push_back(edge);
    for (std::size_t k = 0; k < fit->PerRun.size(); ++k) {
        edge += fit->PerRun[k];
        line.Edges.push_back(changes[k + 1]);
        line.EdgeModules.push_back(edge);
        line.Count.IrregularRuns += fit->PerRun[k] == 1 ? 0 : 1;
    }
    return line;
}

TimingCount CountTimingModules(const LuminanceGrid& luminance, const SymbolCandidate& candidate,
                               bool column) {
    return ReadTimingLine(luminance, candidate, column).Count;
}

}  // namespace velmira::decoder

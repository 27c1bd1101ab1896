#include "decoder/SymbolCandidates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace velmira::decoder {

namespace {

constexpr int kFinderModules = 7;
constexpr int kSmallestSymbol = 21;  // version 1
constexpr int kLargestSymbol = 177;  // version 40
constexpr int kModulesPerVersion = 4;
// Between the centres of two finders of a side lie N - 7 modules.
constexpr int kModulesBesideFinderCentres = 7;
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
    return static_cast<int>(std::clamp(version, 1L, 40L)) * kModulesPerVersion +
           (kSmallestSymbol - kModulesPerVersion);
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
    long dark = 0;
    long light = 0;
    int darkCount = 0;
    int lightCount = 0;
    for (const FinderPattern* f : finders) {
        for (int j = -3; j <= 3; ++j) {
            for (int i = -3; i <= 3; ++i) {
                bool inside = false;
                const std::uint8_t v =
                    PixelAt(lum, f->X + i * f->ModuleX, f->Y + j * f->ModuleY, inside);
                if (!inside) continue;
                if (std::max(std::abs(i), std::abs(j)) == 2) {
                    light += v;
                    ++lightCount;
                } else {
                    dark += v;
                    ++darkCount;
                }
            }
        }
    }
    c.DarkLevel = static_cast<std::uint8_t>(darkCount ? dark / darkCount : 0);
    c.LightLevel = static_cast<std::uint8_t>(lightCount ? light / lightCount : 255);
    c.Threshold = static_cast<std::uint8_t>((c.DarkLevel + c.LightLevel + 1) / 2);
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
    std::vector<bool> claimed(static_cast<std::size_t>(n), false);
    std::vector<SymbolCandidate> out;
    int group = 0;
    for (const Ranked& r : ranked) {
        const auto& f = r.Normal.Finders;
        if (claimed[static_cast<std::size_t>(f[0])] || claimed[static_cast<std::size_t>(f[1])] ||
            claimed[static_cast<std::size_t>(f[2])]) {
            continue;
        }
        for (const int k : f)
            claimed[static_cast<std::size_t>(k)] = true;
        SymbolCandidate normal = r.Normal;
        normal.Group = group;
        SymbolCandidate mirrored = MakeCandidate(finders, f[0], f[2], f[1], true, luminance);
        mirrored.CrossesOther = normal.CrossesOther;
        mirrored.Group = group;
        out.push_back(normal);
        out.push_back(mirrored);
        ++group;
    }
    return out;
}

TimingCount CountTimingModules(const LuminanceGrid& luminance, const SymbolCandidate& candidate,
                               bool column) {
    const PicturePoint to = column ? candidate.BottomLeft : candidate.TopRight;
    const PicturePoint other = column ? candidate.TopRight : candidate.BottomLeft;
    const PicturePoint along = Minus(to, candidate.TopLeft);
    const PicturePoint aside = Minus(other, candidate.TopLeft);
    const double length = Length(along);
    const double asideLength = Length(aside);
    TimingCount count;
    if (length < 1 || asideLength < 1 || candidate.ModulePitch <= 0) return count;
    // One step a pixel along the side, on the line 3 modules towards the third finder.
    const double offset = kTimingOffset * candidate.ModulePitch / asideLength;
    const PicturePoint start = {candidate.TopLeft.X + aside.X * offset,
                                candidate.TopLeft.Y + aside.Y * offset};
    const int steps = static_cast<int>(std::lround(length));
    std::vector<int> runs;
    bool previous = true;
    for (int t = 0; t <= steps; ++t) {
        const double share = t / length;
        bool inside = false;
        const std::uint8_t v =
            PixelAt(luminance, start.X + along.X * share, start.Y + along.Y * share, inside);
        const bool dark = inside && ((v < candidate.Threshold) != candidate.Reversed);
        if (t == 0 || dark != previous) {
            runs.push_back(0);
        }
        ++runs.back();
        if (t == 0 && !dark) return count;  // not in the first finder's ring
        previous = dark;
    }
    // The first and last runs are the finders' rings; the last must be dark too, and the
    // inner runs begin and end with the light separators, so their number is odd.
    if (!previous || runs.size() < 3) return count;
    const std::vector<int> inner(runs.begin() + 1, runs.end() - 1);
    long span = 0;
    for (const int r : inner)
        span += r;
    // Each run as whole modules of the finders' pitch, then the pitch refitted to those
    // modules: a run of three merged modules keeps its three on a pitch learnt from the rest.
    double unit = candidate.ModulePitch;
    int modules = 0;
    for (int pass = 0; pass < 3; ++pass) {
        modules = 0;
        for (const int r : inner)
            modules += std::max(1, static_cast<int>(std::lround(r / unit)));
        unit = static_cast<double>(span) / modules;
    }
    count.Runs = static_cast<int>(inner.size());
    count.Modules = modules + kModulesBesideTimingRuns;
    for (const int r : inner)
        count.IrregularRuns += std::lround(r / unit) == 1 ? 0 : 1;
    return count;
}

}  // namespace velmira::decoder

#include "decoder/locate/photo/FinderTriples.h"

#include <algorithm>
#include <cmath>

#include "decoder/geometry/SymbolSize.h"

namespace velmira::decoder {

namespace {

// The cosine of the corner's angle may reach this: a right angle seen 45 degrees off.
constexpr double kCornerCosine = 0.6;
// Sides and module sizes may differ by these factors under a perspective.
constexpr double kSideRatio = 1.8;
constexpr double kModuleRatio = 2.0;
// The two sides' module counts may differ by this share of their mean, or by a version: a
// slant of 30 degrees both ways foreshortens one side's modules more than the other's.
constexpr double kCountAgreement = 0.35;

double Distance(PicturePoint a, PicturePoint b) {
    return std::hypot(a.X - b.X, a.Y - b.Y);
}

struct Scored {
    FinderTriple Triple;
    std::array<std::size_t, 3> Finders{};
};

// The triple with `corner` at its corner, or none where the three lie as no symbol's finders.
std::optional<FinderTriple> AsTriple(const FinderPattern& corner, const FinderPattern& a,
                                     const FinderPattern& b) {
    const PicturePoint c{corner.X, corner.Y};
    const PicturePoint pa{a.X, a.Y};
    const PicturePoint pb{b.X, b.Y};
    const double la = Distance(c, pa);
    const double lb = Distance(c, pb);
    if (la <= 0 || lb <= 0) return std::nullopt;
    const double cosine = ((pa.X - c.X) * (pb.X - c.X) + (pa.Y - c.Y) * (pb.Y - c.Y)) / (la * lb);
    if (std::abs(cosine) > kCornerCosine) return std::nullopt;
    const double sides = std::max(la, lb) / std::min(la, lb);
    if (sides > kSideRatio) return std::nullopt;
    // A finder is measured across the picture's rows and columns: turned by an angle t, those
    // cross it 1 / max(|cos t|, |sin t|) times wider than along its own axes.
    const double along = std::max(std::abs(pa.X - c.X), std::abs(pa.Y - c.Y)) / la;
    const double mc = corner.Module() * along;
    const double ma = a.Module() * along;
    const double mb = b.Module() * along;
    const double modules = std::max({mc, ma, mb}) / std::min({mc, ma, mb});
    if (modules > kModuleRatio) return std::nullopt;
    const double na = la / ((mc + ma) / 2) + kModulesBesideFinderCentres;
    const double nb = lb / ((mc + mb) / 2) + kModulesBesideFinderCentres;
    const double mean = (na + nb) / 2;
    if (mean < kSmallestSymbol - 3 || mean > kLargestSymbol + 8) return std::nullopt;
    if (std::abs(na - nb) > std::max<double>(kModulesPerVersion, kCountAgreement * mean)) {
        return std::nullopt;
    }
    FinderTriple t;
    t.TopLeft = c;
    // Seen from the corner in a picture whose y runs down, the top-right finder of an upright
    // symbol turns clockwise onto the bottom-left one: their cross product is positive.
    const double cross = (pa.X - c.X) * (pb.Y - c.Y) - (pa.Y - c.Y) * (pb.X - c.X);
    const bool aFirst = cross > 0;
    t.TopRight = aFirst ? pa : pb;
    t.BottomLeft = aFirst ? pb : pa;
    t.ModuleTopLeft = mc;
    t.ModuleTopRight = aFirst ? ma : mb;
    t.ModuleBottomLeft = aFirst ? mb : ma;
    t.Reversed = corner.Reversed;
    t.Modules = mean;
    t.Misfit =
        2 * std::abs(cosine) + std::log(sides) + std::log(modules) + std::abs(na - nb) / mean;
    return t;
}

}  // namespace

std::vector<FinderTriple> GroupFinderTriples(
    std::vector<FinderPattern> finders, std::size_t most,
    const std::function<bool(const FinderTriple&)>& confirmed) {
    // The finders crossed by the most rows are the surest; the rest are left out beyond a
    // bound, so that the triples tried stay few whatever the picture holds.
    std::stable_sort(
        finders.begin(), finders.end(),
        [](const FinderPattern& a, const FinderPattern& b) { return a.Rows > b.Rows; });
    if (finders.size() > most * 8) finders.resize(most * 8);
    std::vector<Scored> all;
    const std::size_t n = finders.size();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if (finders[i].Reversed != finders[j].Reversed) continue;
            for (std::size_t k = j + 1; k < n; ++k) {
                if (finders[k].Reversed != finders[i].Reversed) continue;
                std::optional<Scored> best;
                for (const auto& [c, a, b] : {std::array{i, j, k}, {j, i, k}, {k, i, j}}) {
                    const auto t = AsTriple(finders[c], finders[a], finders[b]);
                    if (t && (!best || t->Misfit < best->Triple.Misfit)) {
                        best = Scored{*t, {c, a, b}};
                    }
                }
                if (best) all.push_back(*best);
            }
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) {
        return a.Triple.Misfit < b.Triple.Misfit;
    });
    if (confirmed) {
        const std::size_t checked = std::min(all.size(), most * 4);
        std::vector<bool> seen(checked);
        for (std::size_t k = 0; k < checked; ++k) {
            seen[k] = confirmed(all[k].Triple);
            all[k].Triple.TimingSeen = seen[k];
        }
        std::vector<Scored> ordered;
        ordered.reserve(all.size());
        for (const bool pass : {true, false}) {
            for (std::size_t k = 0; k < checked; ++k) {
                if (seen[k] == pass) ordered.push_back(all[k]);
            }
        }
        ordered.insert(ordered.end(), all.begin() + static_cast<std::ptrdiff_t>(checked),
                       all.end());
        all = std::move(ordered);
    }
    std::vector<bool> used(n, false);
    std::vector<FinderTriple> out;
    for (const Scored& s : all) {
        if (out.size() >= most) break;
        if (used[s.Finders[0]] || used[s.Finders[1]] || used[s.Finders[2]]) continue;
        for (const std::size_t f : s.Finders)
            used[f] = true;
        out.push_back(s.Triple);
    }
    return out;
}

}  // namespace velmira::decoder

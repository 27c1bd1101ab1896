#include "decoder/locate/photo/PhotoSymbolLocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "decoder/geometry/SymbolSize.h"
#include "decoder/locate/CandidateGrid.h"
#include "decoder/locate/photo/LightFlattening.h"
#include "decoder/locate/photo/Reduction.h"
#include "decoder/locate/photo/TimingFit.h"

namespace velmira::decoder {

namespace {

// Triples sampled at most: each gives a group of candidates.
constexpr std::size_t kMostTriples = 8;
// Finder centres sit on module 3 of their row and column, 3.5 module units from the corner.
constexpr double kFinderCentre = 3.5;
// The bottom-right alignment pattern's centre lies this far in from the far corner.
constexpr double kAlignmentInset = 6.5;
// The finders' sizes may tell the depth of their corners apart by this factor at most.
constexpr double kDepthRatio = 1.6;
// Pictures of more pixels than this are looked at reduced too, by 2, or by 4 beyond twice it.
constexpr long long kReducedAbove = 16'000'000;
// Below this contrast between a finder's rings nothing is taken as a symbol's.
constexpr double kLeastContrast = 16;

constexpr std::array<PhotoSymbolLocator::GridKind, 3> kGrids = {
    PhotoSymbolLocator::GridKind::Timing, PhotoSymbolLocator::GridKind::Perspective,
    PhotoSymbolLocator::GridKind::Affine};
constexpr std::array<ModuleThreshold, 3> kThresholds = {
    ModuleThreshold::LocalMean, ModuleThreshold::LocalMidrange, ModuleThreshold::Global};

int NearestSize(double modules) {
    const double versions = std::round((modules - kSmallestSymbol) / kModulesPerVersion);
    return SizeOfVersion(std::clamp(static_cast<int>(versions), 0, 39) + 1);
}

// The picture point of the symbol's own bottom-right finder place (which holds no finder),
// completing the other three. A plane seen under a perspective keeps the parallelogram only
// in homogeneous coordinates: each finder weighted by its depth, which its module size gives
// (nearer is larger), as w x of a projective transform is affine in the symbol's coordinates.
PicturePoint FourthCorner(const FinderTriple& t, PhotoSymbolLocator::GridKind kind) {
    double wr = 1;
    double wb = 1;
    if (kind == PhotoSymbolLocator::GridKind::Perspective) {
        wr = std::clamp(t.ModuleTopLeft / t.ModuleTopRight, 1 / kDepthRatio, kDepthRatio);
        wb = std::clamp(t.ModuleTopLeft / t.ModuleBottomLeft, 1 / kDepthRatio, kDepthRatio);
    }
    const double w = wr + wb - 1;
    return {(wr * t.TopRight.X + wb * t.BottomLeft.X - t.TopLeft.X) / w,
            (wr * t.TopRight.Y + wb * t.BottomLeft.Y - t.TopLeft.Y) / w};
}

std::optional<Homography> FinderHomography(const FinderTriple& t, int n,
                                           PhotoSymbolLocator::GridKind kind) {
    const double far = n - kFinderCentre;
    return Homography::Through(
        {PicturePoint{kFinderCentre, kFinderCentre}, PicturePoint{far, kFinderCentre},
         PicturePoint{far, far}, PicturePoint{kFinderCentre, far}},
        {t.TopLeft, t.TopRight, FourthCorner(t, kind), t.BottomLeft});
}

// How much lighter a finder's light ring is than its centre square, on the grid.
double FinderContrast(const LuminanceGrid& lum, const PerspectiveGrid& grid, bool reversed) {
    double dark = 0;
    double light = 0;
    const double far = grid.Modules() - kFinderCentre;
    for (const auto& [u, v] :
         {std::pair{kFinderCentre, kFinderCentre}, {far, kFinderCentre}, {kFinderCentre, far}}) {
        const PicturePoint c = grid.At(u, v);
        dark += GreyAt(lum, c.X, c.Y);
        for (const auto& [a, b] : {std::pair{-2.0, 0.0}, {2.0, 0.0}, {0.0, -2.0}, {0.0, 2.0}}) {
            const PicturePoint p = grid.At(u + a, v + b);
            light += GreyAt(lum, p.X, p.Y) / 4;
        }
    }
    return (reversed ? dark - light : light - dark) / 3;
}

// The grid of a triple as a symbol of n modules: a homography through the finder centres and
// the timing patterns (or the finders' homography alone), moved to the bottom-right alignment
// pattern where one is found near it, bent to the others.
std::optional<PerspectiveGrid> LayGrid(const LuminanceGrid& lum, const FinderTriple& t, int n,
                                       PhotoSymbolLocator::GridKind kind) {
    using Kind = PhotoSymbolLocator::GridKind;
    // The timing patterns are looked for on the parallelogram of the finders: near them its
    // error is least, and a grid whose corners a misjudged depth moves may miss them by more
    // than the search reaches.
    const std::optional<Homography> finders =
        FinderHomography(t, n, kind == Kind::Timing ? Kind::Affine : kind);
    if (!finders) return std::nullopt;
    PerspectiveGrid grid(*finders, n);
    const double contrast = FinderContrast(lum, grid, t.Reversed);
    if (contrast < kLeastContrast) return std::nullopt;
    const double far = n - kFinderCentre;
    std::vector<PicturePoint> from = {
        {kFinderCentre, kFinderCentre}, {far, kFinderCentre}, {kFinderCentre, far}};
    std::vector<PicturePoint> to = {t.TopLeft, t.TopRight, t.BottomLeft};
    Homography base = *finders;
    if (kind == Kind::Timing) {
        if (!AddTimingPoints(lum, *finders, n, false, t.Reversed, from, to) ||
            !AddTimingPoints(lum, *finders, n, true, t.Reversed, from, to)) {
            return std::nullopt;
        }
        const std::optional<Homography> fitted = Homography::Fitted(from, to);
        if (!fitted) return std::nullopt;
        // Then the finders' own ring edges on that first fit: they fix the scale at each
        // finder, which the far corner's place hangs on.
        for (std::size_t f = 0; f < 3; ++f)
            AddFinderEdgePoints(lum, *fitted, from[f], t.Reversed, from, to);
        const std::optional<Homography> refitted = Homography::Fitted(from, to);
        base = refitted ? *refitted : *fitted;
        grid = PerspectiveGrid(base, n);
    }
    if (n == kSmallestSymbol) return grid;
    const double a = n - kAlignmentInset;
    // The further the corner from what fixed the grid, the further it may lie off.
    const double reach = kind == Kind::Timing ? 2 + n / 40.0 : 3 + n / 20.0;
    const std::optional<PicturePoint> found =
        FindAlignmentPattern(lum, grid, a, a, reach, t.Reversed, contrast);
    if (found) {
        std::optional<Homography> moved;
        if (kind == Kind::Timing) {
            // The one point beyond the timing patterns weighs as the finders together.
            for (int k = 0; k < 3; ++k) {
                from.push_back({a, a});
                to.push_back(*found);
            }
            moved = Homography::Fitted(from, to);
        } else {
            moved = Homography::Through({from[0], from[1], PicturePoint{a, a}, from[2]},
                                        {to[0], to[1], *found, to[2]});
        }
        if (moved) grid = PerspectiveGrid(*moved, n);
    }
    grid.Refine(lum, t.Reversed, contrast);
    return grid;
}

bool FormatEitherWay(const ModuleLevels& levels, bool reversed) {
    Grid2D<std::int16_t> modules;
    std::vector<std::uint8_t> confidence;
    ThresholdModules(levels, ModuleThreshold::LocalMean, reversed, modules, confidence);
    if (FormatWithinCorrection(modules)) return true;
    ThresholdModules(Transposed(levels), ModuleThreshold::LocalMean, reversed, modules, confidence);
    return FormatWithinCorrection(modules);
}

// How far the symbol is turned clockwise, to the nearest quarter turn, from where its own
// downward axis points in the picture.
int QuarterTurns(PicturePoint down) {
    const double degrees = std::atan2(-down.X, down.Y) * 180 / std::acos(-1.0);
    const int quarter = static_cast<int>(std::lround(degrees / 90));
    return ((quarter % 4) + 4) % 4 * 90;
}

// The finder patterns of a large picture seen at a reduced size, in the picture's own pixels:
// a phone's photograph blurs its modules over more pixels than the local threshold's blocks
// see at once. None for a picture of a few megapixels.
std::vector<FinderPattern> ReducedFinders(const LuminanceGrid& lum) {
    const long long pixels = lum.Width() * lum.Height();
    if (pixels <= kReducedAbove) return {};
    const int factor = pixels > 2 * kReducedAbove ? 4 : 2;
    LuminanceGrid reduced;
    ReducePicture(lum, factor, reduced);
    std::vector<FinderPattern> out = FindFinderPatterns(reduced, LocalThreshold(reduced));
    for (FinderPattern& f : out) {
        f.X *= factor;
        f.Y *= factor;
        f.ModuleX *= factor;
        f.ModuleY *= factor;
    }
    return out;
}

// Whether two triples are the same three finders seen twice (at two sizes, or with the light
// divided out), which must not read as two symbols.
bool SameFinders(const FinderTriple& a, const FinderTriple& b) {
    const auto near = [&](PicturePoint p, PicturePoint q) {
        return std::hypot(p.X - q.X, p.Y - q.Y) < 2 * a.ModuleTopLeft;
    };
    // The corner alike, and the other two alike in either order.
    return near(a.TopLeft, b.TopLeft) &&
           ((near(a.TopRight, b.TopRight) && near(a.BottomLeft, b.BottomLeft)) ||
            (near(a.TopRight, b.BottomLeft) && near(a.BottomLeft, b.TopRight)));
}

// Whether a triple shows a timing pattern between its corner finder and each of the others,
// counting a symbol size near what their distances give: a quick look on lines parallel to
// the finders' sides.
std::function<bool(const FinderTriple&)> TimingSeenOn(const LuminanceGrid& lum) {
    return [&lum](const FinderTriple& t) {
        const int estimate = NearestSize(t.Modules);
        const auto guess = FinderHomography(t, estimate, PhotoSymbolLocator::GridKind::Affine);
        if (!guess) return false;
        for (const bool column : {false, true}) {
            const auto n = TimingModules(lum, *guess, estimate, column, t.Reversed, true);
            if (!n || std::abs(*n - estimate) > 2 * kModulesPerVersion) return false;
        }
        return true;
    };
}

std::string Counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

std::size_t PhotoSymbolLocator::Find(LocatorPicture& picture) {
    PictureReading& reading = picture.Reading;
    // The grey levels stay the picture's once a locator before this one read them; a BMP whose
    // levels went with their blocks is read again.
    if (!picture.LuminanceRead && !picture.FileBytes.empty()) {
        InStage(DecodeStage::ReadLuminance,
                [&] { ReadLuminance(picture.Binarized, picture.FileBytes, reading.Luminance); });
    }
    const LuminanceGrid& lum = reading.Luminance;
    triples_ = InStage(DecodeStage::GroupFinders, [&] {
        // The anywhere locator's finders, where it found any on these levels, are this
        // picture's on the same threshold: not looked for again.
        std::vector<FinderPattern> finders;
        for (const FinderSeen& f : reading.Finders) {
            finders.push_back(
                FinderPattern{f.Centre.X, f.Centre.Y, f.Module, f.Module, f.Reversed, f.Rows});
        }
        if (finders.empty()) {
            finders = picture.LuminanceRead
                          ? FindFinderPatterns(lum, LocalThreshold(std::move(picture.Blocks)))
                          : FindFinderPatterns(lum, LocalThreshold(lum));
        }
        // The reduced picture's finders are grouped first and apart: a photograph's many
        // small finder-like specks would crowd its few large ones out of the full size's.
        const std::vector<FinderPattern> reduced = ReducedFinders(lum);
        findersSeen_ = finders.size() + reduced.size();
        std::vector<FinderTriple> triples =
            GroupFinderTriples(reduced, kMostTriples, TimingSeenOn(lum));
        const std::size_t fromReduced = triples.size();
        for (FinderTriple& t : GroupFinderTriples(finders, kMostTriples, TimingSeenOn(lum))) {
            // The same three finders seen at both sizes are one triple, lest it read twice.
            const bool again = std::any_of(
                triples.begin(), triples.begin() + static_cast<std::ptrdiff_t>(fromReduced),
                [&](const FinderTriple& r) { return SameFinders(r, t); });
            if (!again) triples.push_back(t);
        }
        return triples;
    });
    picture.LuminanceRead = false;  // the blocks, if any, are spent
    sources_.assign(triples_.size(), &lum);
    const bool seen = std::any_of(triples_.begin(), triples_.end(),
                                  [](const FinderTriple& t) { return t.TimingSeen; });
    if (!seen) {
        // A shadow or a falloff of light across the symbol may hide its finders from a
        // threshold that follows the light's mean: a second look with the light divided out,
        // whose triples that show timing patterns go first.
        InStage(DecodeStage::GroupFinders, [&] {
            FlattenLight(lum, flattened_);
            const std::vector<FinderPattern> finders =
                FindFinderPatterns(flattened_, LocalThreshold(flattened_));
            findersSeen_ = std::max(findersSeen_, finders.size());
            std::vector<FinderTriple> triples;
            std::vector<const LuminanceGrid*> sources;
            const std::vector<FinderTriple> flat =
                GroupFinderTriples(finders, kMostTriples, TimingSeenOn(flattened_));
            for (const bool timing : {true, false}) {
                for (const FinderTriple& t : flat) {
                    if (t.TimingSeen != timing) continue;
                    triples.push_back(t);
                    sources.push_back(&flattened_);
                }
                if (!timing) break;
                for (std::size_t k = 0; k < triples_.size(); ++k) {
                    if (std::any_of(flat.begin(), flat.end(), [&](const FinderTriple& f) {
                            return SameFinders(f, triples_[k]);
                        })) {
                        continue;
                    }
                    triples.push_back(triples_[k]);
                    sources.push_back(sources_[k]);
                }
            }
            triples_ = std::move(triples);
            sources_ = std::move(sources);
            if (std::any_of(triples_.begin(), triples_.end(),
                            [](const FinderTriple& t) { return t.TimingSeen; })) {
                return;
            }
            // Finder patterns printed in a colour (orange, a brand's red) are mid grey, light on
            // a threshold between black modules and white paper: their mid tones deepened, they
            // are dark again. Their triples go after the others.
            DeepenMidtones(flattened_, deepened_);
            for (const FinderTriple& t :
                 GroupFinderTriples(FindFinderPatterns(deepened_, LocalThreshold(deepened_)),
                                    kMostTriples, TimingSeenOn(deepened_))) {
                if (std::any_of(triples_.begin(), triples_.end(),
                                [&](const FinderTriple& u) { return SameFinders(u, t); })) {
                    continue;
                }
                triples_.push_back(t);
                sources_.push_back(&deepened_);
            }
        });
    }
    candidates_.clear();
    for (std::size_t g = 0; g < triples_.size(); ++g) {
        for (const GridKind grid : kGrids) {
            for (const ModuleThreshold threshold : kThresholds) {
                for (const bool mirrored : {false, true})
                    candidates_.push_back({static_cast<int>(g), grid, threshold, mirrored});
            }
        }
    }
    last_ = Sampled{};
    timingCounts_.assign(triples_.size(), -1);
    if (!triples_.empty()) reading.FinderFound = true;
    return candidates_.size();
}

CandidateSample PhotoSymbolLocator::Sample(LocatorPicture&, std::size_t k) {
    const Candidate& c = candidates_[k];
    const FinderTriple& t = triples_[static_cast<std::size_t>(c.Group)];
    const LuminanceGrid& lum = *sources_[static_cast<std::size_t>(c.Group)];
    if (last_.Group != c.Group || last_.Grid != c.Grid) {
        last_ = Sampled{};
        last_.Group = c.Group;
        last_.Grid = c.Grid;
        InStage(DecodeStage::ChooseModuleCount, [&] {
            // For versions 7 and up the version information names the size; below, or where
            // it is unreadable, the finders' estimate and its neighbours in turn, until one
            // shows format information within correction.
            const int estimate = NearestSize(t.Modules);
            std::vector<int> sizes;
            // The grid laid at the estimate, kept for the estimate's turn below.
            std::optional<PerspectiveGrid> probe;
            ModuleLevels probeLevels;
            if (estimate >= kSmallestWithVersionInformation - kModulesPerVersion) {
                probe = LayGrid(lum, t, estimate, c.Grid);
                if (probe) {
                    SampleModuleLevels(lum, *probe, probeLevels);
                    Grid2D<std::int16_t> modules;
                    std::vector<std::uint8_t> confidence;
                    ThresholdModules(probeLevels, ModuleThreshold::LocalMean, t.Reversed, modules,
                                     confidence);
                    if (const auto version = VersionFromInformation(modules)) {
                        sizes.push_back(SizeOfVersion(*version));
                    }
                }
            }
            // The timing patterns count the modules where both agree; the count is the
            // group's, whatever the grid.
            int& counted = timingCounts_[static_cast<std::size_t>(c.Group)];
            if (counted < 0) {
                counted = 0;
                if (const auto finders = FinderHomography(t, estimate, GridKind::Affine)) {
                    const auto row = TimingModules(lum, *finders, estimate, false, t.Reversed);
                    const auto column = TimingModules(lum, *finders, estimate, true, t.Reversed);
                    if (row && row == column) counted = *row;
                }
            }
            if (counted > 0 && std::find(sizes.begin(), sizes.end(), counted) == sizes.end()) {
                sizes.push_back(counted);
            }
            for (const int n :
                 {estimate, estimate + kModulesPerVersion, estimate - kModulesPerVersion}) {
                if (IsSymbolSize(n) && std::find(sizes.begin(), sizes.end(), n) == sizes.end()) {
                    sizes.push_back(n);
                }
            }
            for (const int n : sizes) {
                const bool probed = probe && n == estimate;
                std::optional<PerspectiveGrid> grid =
                    probed ? std::move(probe) : LayGrid(lum, t, n, c.Grid);
                if (!grid) {
                    last_.Refusal = "no grid of " + std::to_string(n) + " modules fits";
                    continue;
                }
                ModuleLevels levels;
                if (probed) {
                    levels = std::move(probeLevels);
                } else {
                    SampleModuleLevels(lum, *grid, levels);
                }
                const bool format = FormatEitherWay(levels, t.Reversed);
                if (format || !last_.Layout) {
                    last_.Layout = std::move(grid);
                    last_.Levels = std::move(levels);
                }
                if (format) return;
            }
        });
    }
    CandidateSample out;
    if (!last_.Layout) {
        out.Refusal = last_.Refusal.empty() ? "no symbol size fits" : last_.Refusal;
        // Where the candidate lies, as the finders' parallelogram of the estimated size.
        const int n = NearestSize(t.Modules);
        if (const auto h = FinderHomography(t, n, GridKind::Affine)) {
            out.Corners = {h->Map(0, 0), h->Map(n, 0), h->Map(n, n), h->Map(0, n)};
            if (c.Mirrored) std::swap(out.Corners[1], out.Corners[3]);
        }
        return out;
    }
    const PerspectiveGrid& grid = *last_.Layout;
    const int n = grid.Modules();
    SymbolCorners corners = {grid.At(0, 0), grid.At(n, 0), grid.At(n, n), grid.At(0, n)};
    if (!std::all_of(corners.begin(), corners.end(),
                     [](PicturePoint p) { return std::isfinite(p.X) && std::isfinite(p.Y); })) {
        out.Refusal = "no grid of " + std::to_string(n) + " modules fits";
        return out;
    }
    PicturePoint across{t.TopRight.X - t.TopLeft.X, t.TopRight.Y - t.TopLeft.Y};
    PicturePoint down{t.BottomLeft.X - t.TopLeft.X, t.BottomLeft.Y - t.TopLeft.Y};
    if (c.Mirrored) {
        std::swap(corners[1], corners[3]);
        std::swap(across, down);
    }
    SampledSymbol s;
    s.Size = s.Height = n;
    ThresholdModules(c.Mirrored ? Transposed(last_.Levels) : last_.Levels, c.Threshold, t.Reversed,
                     s.Modules, s.Confidence);
    s.Corners = corners;
    const double between = n - kModulesBesideFinderCentres;
    s.ModulePitchX = std::hypot(across.X, across.Y) / between;
    s.ModulePitchY = std::hypot(down.X, down.Y) / between;
    s.Orientation = QuarterTurns(down);
    s.Mirrored = c.Mirrored;
    s.Reversed = t.Reversed;
    s.Locator = LocatorKind::Photo;
    s.Sampling = SamplingKind::Perspective;
    out.Corners = corners;
    out.Symbol = std::move(s);
    return out;
}

std::string PhotoSymbolLocator::NothingRead(const PictureReading& reading,
                                            std::vector<DroppedCandidate>& dropped) const {
    if (findersSeen_ == 0) return "no finder pattern";
    const std::string seen = Counted(findersSeen_, "finder pattern");
    if (triples_.empty()) return seen + ", no three lying as a symbol's";
    const std::string outcome = seen + ", " + Counted(dropped.size(), "candidate") + ", none read";
    // A place a locator before this one dropped already is told once, as it told it.
    const auto centre = [](const SymbolCorners& c) {
        return PicturePoint{(c[0].X + c[2].X) / 2, (c[0].Y + c[2].Y) / 2};
    };
    std::erase_if(dropped, [&](const DroppedCandidate& d) {
        const PicturePoint here = centre(d.Corners);
        const double half =
            std::hypot(d.Corners[2].X - d.Corners[0].X, d.Corners[2].Y - d.Corners[0].Y) / 4;
        return std::any_of(reading.Dropped.begin(), reading.Dropped.end(),
                           [&](const DroppedCandidate& earlier) {
                               const PicturePoint there = centre(earlier.Corners);
                               return std::hypot(here.X - there.X, here.Y - there.Y) < half;
                           });
    });
    return outcome;
}

}  // namespace velmira::decoder

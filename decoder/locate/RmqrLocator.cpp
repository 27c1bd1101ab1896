#include "decoder/locate/RmqrLocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "decoder/geometry/RmqrTables.h"
#include "decoder/locate/FinderPatterns.h"

namespace velmira::decoder {

namespace {

using Frame = RmqrLocator::Frame;

// A finder pattern's own modules: 7 across, centre 3.5 modules from its outer edge.
constexpr double kFinderCentre = 3.5;
// A light run this many modules long past the last dark module is the quiet zone (two
// modules wide round an rMQR symbol).
constexpr double kQuietModules = 1.8;
// A line is walked this much longer than its most modules, for a module size estimated short.
constexpr double kWalkSlack = 1.25;
// A symbol is tried turned when its top edge rises or falls by this much a module: from about
// half a degree, up to about 12 degrees.
constexpr double kLeastSlope = 0.008;
constexpr double kMostSlope = 0.21;
// Of the finder sub-pattern's nine probes (its centre, the light ring and the dark ring on
// both axes), this many must show as they should.
constexpr int kSubFinderProbes = 8;

// The grey levels as dark and light modules of a symbol whose finder pattern is `reversed`:
// outside the picture everything is light, as a quiet zone.
class ModuleProbe {
public:
    ModuleProbe(const LuminanceGrid& luminance, const LocalThreshold& threshold, bool reversed)
        : luminance_(luminance), threshold_(threshold), reversed_(reversed) {}

    bool Inside(double x, double y) const {
        return x >= 0 && y >= 0 && x < static_cast<double>(luminance_.Width()) &&
               y < static_cast<double>(luminance_.Height());
    }
    bool Dark(double x, double y) const {
        if (!Inside(x, y)) return false;
        const auto px = static_cast<long long>(x);
        const auto py = static_cast<long long>(y);
        return threshold_.Dark(luminance_, px, py) != reversed_;
    }
    // Where between the pixel centres at `dark` and `light` (0 to 1 of the way) the grey
    // levels cross the threshold: an edge to a fraction of a pixel, where a module's edge that
    // falls inside a pixel makes it grey.
    double EdgeBetween(std::array<double, 2> dark, std::array<double, 2> light) const {
        if (!Inside(dark[0], dark[1]) || !Inside(light[0], light[1])) return 0.5;
        const auto level = [&](std::array<double, 2> p) {
            return static_cast<double>(
                luminance_.At(static_cast<std::int16_t>(p[0]), static_cast<std::int16_t>(p[1])));
        };
        const double threshold =
            threshold_.At(static_cast<long long>(dark[0]), static_cast<long long>(dark[1]));
        const double d = level(dark);
        const double l = level(light);
        if (d == l) return 0.5;
        return std::clamp((threshold - d) / (l - d), 0.0, 1.0);
    }

private:
    const LuminanceGrid& luminance_;
    const LocalThreshold& threshold_;
    bool reversed_;
};

// The picture point of the symbol's own point (u, v), in modules from its top-left corner.
std::array<double, 2> At(const Frame& f, double u, double v) {
    return {f.OriginX + u * f.PitchAcross * f.AcrossX + v * f.PitchDown * f.DownX,
            f.OriginY + u * f.PitchAcross * f.AcrossY + v * f.PitchDown * f.DownY};
}

bool DarkModule(const ModuleProbe& probe, const Frame& f, double u, double v) {
    const auto [x, y] = At(f, u, v);
    return probe.Dark(x, y);
}

// A timing line counted: its modules from the symbol's edge, and the pixels from that edge to
// the quiet zone.
struct Count {
    int Modules = 0;
    double EndPixels = 0;
};

// Counts the modules of the top edge (`across`) or the left edge from the finder pattern's
// separator at module `start` to the quiet zone: light runs of one module, dark runs of one or
// three (an alignment or corner pattern crossed). None where the runs are no timing pattern's.

std::optional<Count> CountTimingLine(const ModuleProbe& probe, const Frame& f, bool across,
                                     int start, int maxModules) {
    const double pitch = across ? f.PitchAcross : f.PitchDown;
    int modules = start;
    double run = 0;
    bool dark = false;
    const double limit = (kWalkSlack * maxModules + kQuietModules + 1) * pitch;
    // One pixel a step along the lane's centre, row 0 across or column 0 down, from the
    // separator's first light pixel: the finder pattern's edge may blur into its first pixels.
    // Steps land on pixel centres, so that the quiet zone's edge lies half a step before its
    // first light pixel.
    const double step = across ? f.AcrossX + f.AcrossY : f.DownX + f.DownY;
    const auto [x0, y0] = At(f, 0, 0);
    const double along = (across ? f.AcrossX : f.DownX) != 0 ? x0 : y0;
    double phase = f.Tilted ? 0 : std::fmod(step * (0.5 - along), 1.0);
    if (phase < 0) phase += 1;
    double t = std::ceil(start * pitch - phase) + phase;
    const auto darkAt = [&](double at) {
        return across ? DarkModule(probe, f, at / pitch, 0.5)
                      : DarkModule(probe, f, 0.5, at / pitch);
    };
    while (t < (start + 1) * pitch && darkAt(t))
        t += 1;
    for (; t < limit; t += 1) {
        const bool d = darkAt(t);
        if (d == dark) {
            run += 1;
            if (!dark && run >= kQuietModules * pitch) {
                if (modules == start) return std::nullopt;  // nothing but light
                const double last = t - run;                // the last dark pixel's centre
                const auto point = [&](double at) {
                    return across ? At(f, at / pitch, 0.5) : At(f, 0.5, at / pitch);
                };
                return Count{modules, last + probe.EdgeBetween(point(last), point(last + 1))};
            }
            continue;
        }
        // A run ends: it is counted in whole modules.
        if (run > 0) {
            const double length = run / pitch;
            if (dark) {
                if (length < 2) {
                    modules += 1;
                } else if (length < 4.2) {
                    modules += 3;
                } else {
                    return std::nullopt;
                }
            } else {
                if (length >= 2) return std::nullopt;
                modules += 1;
            }
        } else if (d) {
            return std::nullopt;  // the separator is no light run
        }
        dark = d;
        run = 1;
        if (modules > maxModules) return std::nullopt;
    }
    return std::nullopt;
}

// The finder sub-pattern at the bottom-right corner: a dark centre, a light ring and a dark
// ring, probed along both axes through its centre.
bool SubFinderShows(const ModuleProbe& probe, const Frame& f) {
    const double u = f.Width - 2.5;
    const double v = f.Height - 2.5;
    int good = DarkModule(probe, f, u, v) ? 1 : 0;
    for (const double k : {-1.0, 1.0}) {
        good += DarkModule(probe, f, u + k, v) ? 0 : 1;
        good += DarkModule(probe, f, u, v + k) ? 0 : 1;
        good += DarkModule(probe, f, u + 2 * k, v) ? 1 : 0;
        good += DarkModule(probe, f, u, v + 2 * k) ? 1 : 0;
    }
    return good >= kSubFinderProbes;
}

// The frame of a finder pattern along one direction: its rows along (ax, ay), its columns
// along (bx, by), its origin 3.5 modules back from the finder's centre along both.
Frame FinderFrame(const FinderPattern& finder, int ax, int ay, int bx, int by) {
    Frame f;
    f.AcrossX = ax;
    f.AcrossY = ay;
    f.DownX = bx;
    f.DownY = by;
    f.Orientation = ax == 1 ? 0 : ay == 1 ? 90 : ax == -1 ? 180 : 270;
    // Seen from behind when its columns run a quarter turn anticlockwise of its rows.
    f.Mirrored = ax * by - ay * bx < 0;
    f.PitchAcross = ax != 0 ? finder.ModuleX : finder.ModuleY;
    f.PitchDown = bx != 0 ? finder.ModuleX : finder.ModuleY;
    f.Reversed = finder.Reversed;
    return f;
}

// Turns a frame's directions by `slope` (the rows' rise along Down per module across) about
// the finder's centre. A finder crossed along the picture's axes looks wider by the turn's
// secant, so its modules shrink by as much.
Frame Tilted(Frame f, const FinderPattern& finder, double slope) {
    const double norm = std::hypot(1.0, slope);
    f.PitchAcross /= norm;
    f.PitchDown /= norm;
    const double ax = (f.AcrossX + slope * f.DownX) / norm;
    const double ay = (f.AcrossY + slope * f.DownY) / norm;
    const double bx = (f.DownX - slope * f.AcrossX) / norm;
    const double by = (f.DownY - slope * f.AcrossY) / norm;
    f.AcrossX = ax;
    f.AcrossY = ay;
    f.DownX = bx;
    f.DownY = by;
    f.Tilted = slope != 0;
    f.OriginX = finder.X - kFinderCentre * (f.PitchAcross * ax + f.PitchDown * bx);
    f.OriginY = finder.Y - kFinderCentre * (f.PitchAcross * ay + f.PitchDown * by);
    return f;
}

// Where the symbol's top edge crosses column `u`: walked up from row `v` (below a dark module
// of the top row or the finder's outer ring) to the quiet zone, the edge's row to a fraction of
// a pixel. None where no edge lies within four modules.
std::optional<double> TopEdgeAt(const ModuleProbe& probe, const Frame& f, double u, double v) {
    const double step = 0.5 / f.PitchDown;  // half a pixel
    bool seenDark = false;
    for (double w = v; w > v - 4; w -= step) {
        const bool dark = DarkModule(probe, f, u, w);
        if (dark) seenDark = true;
        if (seenDark && !dark) {
            const double back = w + step;
            return back - step * probe.EdgeBetween(At(f, u, back), At(f, u, w));
        }
    }
    return std::nullopt;
}

// The rows' slope in a frame whose rows are not quite its directions: the symbol's top edge
// above the finder pattern's light ring (columns 1.5 and 5.5), then above ever farther dark
// modules of the top row (its even columns, timing or alignment pattern, up to the corner
// finder pattern), each measured on the frame the last gave, while the edge is there.
std::optional<double> RowSlope(const ModuleProbe& probe, const Frame& f,
                               const FinderPattern& finder) {
    const auto slopeBetween = [&](const Frame& at, double u1, double v1, double u2,
                                  double v2) -> std::optional<double> {
        const std::optional<double> a = TopEdgeAt(probe, at, u1, v1);
        const std::optional<double> b = TopEdgeAt(probe, at, u2, v2);
        if (!a || !b) return std::nullopt;
        return (*b - *a) / (u2 - u1);
    };
    std::optional<double> slope = slopeBetween(f, 1.5, 2, 5.5, 2);
    if (!slope) return std::nullopt;
    for (const double far : {22.5, 46.5, 94.5}) {
        // From row 1, which a slope some degrees off may have put the top row's module at.
        const std::optional<double> rest =
            slopeBetween(Tilted(f, finder, *slope), 8.5, 1.5, far, 1.5);
        if (!rest) break;
        *slope += *rest;
    }
    return slope;
}

// The timing lines, the sizes and the finder sub-pattern of a frame, or none unless all agree.
// A turned frame's slope is measured again along the whole top edge once its width is known.
std::optional<Frame> Measured(const ModuleProbe& probe, Frame f, const FinderPattern& finder) {
    // The separator right of the finder pattern: a light pixel within its module, which a
    // finder's module size some per cent off may shift by a pixel; the timing pattern is
    // counted run by run for the same reason.
    bool separator = false;
    for (double t = 7 * f.PitchAcross; t <= 8 * f.PitchAcross && !separator; t += 0.5)
        separator = !DarkModule(probe, f, t / f.PitchAcross, 3.5);
    if (!separator) return std::nullopt;
    const std::optional<Count> across = CountTimingLine(probe, f, true, 7, 139);
    if (!across) return std::nullopt;
    f.Width = across->Modules;
    f.PitchAcross = across->EndPixels / f.Width;
    if (f.Tilted && f.Width > 27) {
        // The last dark module of the timing pattern before the corner finder pattern.
        const double last = f.Width - 4.5;
        const std::optional<double> a = TopEdgeAt(probe, f, 8.5, 1.5);
        const std::optional<double> b = TopEdgeAt(probe, f, last, 1.5);
        if (a && b) f = Tilted(f, finder, (*b - *a) / (last - 8.5));
    }
    // Below the finder pattern: the quiet zone straight away (R7), or its separator and the
    // left edge's timing pattern down to the corner pattern.
    if (!DarkModule(probe, f, 0.5, 8.5) && !DarkModule(probe, f, 1.5, 8.5)) {
        f.Height = 7;
    } else {
        const std::optional<Count> down = CountTimingLine(probe, f, false, 7, 17);
        if (!down) return std::nullopt;
        f.Height = down->Modules;
        f.PitchDown = down->EndPixels / f.Height;
    }
    if (!RmqrVersionOfSize(f.Width, f.Height)) return std::nullopt;
    if (!SubFinderShows(probe, f)) return std::nullopt;
    return f;
}

// Tries one finder pattern as an rMQR symbol's along one direction: square to the picture
// first, then turned by the slope of the symbol's top edge, for a symbol a few degrees off.
std::optional<Frame> TryFrame(const ModuleProbe& probe, const FinderPattern& finder, int ax, int ay,
                              int bx, int by) {
    const Frame square = Tilted(FinderFrame(finder, ax, ay, bx, by), finder, 0);
    if (std::optional<Frame> f = Measured(probe, square, finder)) return f;
    const std::optional<double> slope = RowSlope(probe, square, finder);
    if (!slope || std::abs(*slope) < kLeastSlope || std::abs(*slope) > kMostSlope) {
        return std::nullopt;
    }
    return Measured(probe, Tilted(square, finder, *slope), finder);
}

}  // namespace

std::size_t RmqrLocator::Find(LocatorPicture& picture) {
    PictureReading& reading = picture.Reading;
    frames_.clear();
    // The exact locator reads a symbol only where the dark pixels' box is that symbol's: the
    // picture holds no other.
    for (const SymbolRead& read : reading.Reads) {
        if (read.Locator == LocatorKind::Exact) return 0;
    }
    if (!reading.FinderSearch) {
        if (!picture.LuminanceRead) {
            InStage(DecodeStage::ReadLuminance, [&] {
                ReadLuminance(picture.Binarized, picture.FileBytes, reading.Luminance,
                              picture.Blocks);
            });
        }
        InStage(DecodeStage::GroupFinders, [&] {
            LocalThreshold threshold(std::move(picture.Blocks));
            std::vector<FinderPattern> found = FindFinderPatterns(reading.Luminance, threshold);
            reading.FinderSearch.emplace(
                FinderPatternSearch{std::move(threshold), std::move(found)});
        });
        picture.LuminanceRead = false;  // the blocks are spent
    }
    const FinderPatternSearch& search = *reading.FinderSearch;
    // Along each of the picture's four directions, the symbol seen from the front (its columns
    // run a quarter turn clockwise of its rows) or from behind.
    constexpr std::array<std::array<int, 4>, 8> kDirections = {{
        {1, 0, 0, 1},
        {0, 1, -1, 0},
        {-1, 0, 0, -1},
        {0, -1, 1, 0},
        {1, 0, 0, -1},
        {0, 1, 1, 0},
        {-1, 0, 0, 1},
        {0, -1, -1, 0},
    }};
    int group = 0;
    for (const FinderPattern& finder : search.Patterns) {
        const ModuleProbe probe(reading.Luminance, search.Threshold, finder.Reversed);
        for (const auto& d : kDirections) {
            if (std::optional<Frame> f = TryFrame(probe, finder, d[0], d[1], d[2], d[3])) {
                f->Group = group;
                frames_.push_back(*f);
            }
        }
        ++group;
    }
    return frames_.size();
}

CandidateSample RmqrLocator::Sample(LocatorPicture& picture, std::size_t candidate) {
    const Frame& f = frames_[candidate];
    const FinderPatternSearch& search = *picture.Reading.FinderSearch;
    const ModuleProbe probe(picture.Reading.Luminance, search.Threshold, f.Reversed);
    CandidateSample out;
    for (std::size_t k = 0; k < out.Corners.size(); ++k) {
        const double u = k == 1 || k == 2 ? f.Width : 0;
        const double v = k >= 2 ? f.Height : 0;
        const auto [x, y] = At(f, u, v);
        out.Corners[k] = PicturePoint{x, y};
    }
    SampledSymbol s;
    s.Type = SymbolType::Rmqr;
    s.Size = f.Width;
    s.Height = f.Height;
    s.Modules.Reset(f.Width, f.Height, 0);
    for (int v = 0; v < f.Height; ++v) {
        for (int u = 0; u < f.Width; ++u) {
            const auto [x, y] = At(f, u + 0.5, v + 0.5);
            if (!probe.Inside(x, y)) {
                out.Refusal = "the rMQR candidate runs off the picture";
                return out;
            }
            s.Modules(u, v) = probe.Dark(x, y) ? 1 : 0;
        }
    }
    s.Corners = out.Corners;
    s.ModulePitchX = f.PitchAcross;
    s.ModulePitchY = f.PitchDown;
    s.Orientation = f.Orientation;
    s.Mirrored = f.Mirrored;
    s.Reversed = f.Reversed;
    s.Locator = LocatorKind::Anywhere;
    s.Sampling = SamplingKind::Anywhere;
    out.Symbol = std::move(s);
    return out;
}

std::string RmqrLocator::NothingRead(const PictureReading& reading,
                                     std::vector<DroppedCandidate>& dropped) const {
    const std::size_t finders = reading.FinderSearch ? reading.FinderSearch->Patterns.size() : 0;
    return "rMQR: " + std::to_string(finders) + " finder patterns tried, " +
           std::to_string(dropped.size()) + " sampled, none read";
}

}  // namespace velmira::decoder

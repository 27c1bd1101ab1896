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
    const int step = across ? f.AcrossX + f.AcrossY : f.DownX + f.DownY;
    const auto [x0, y0] = At(f, 0, 0);
    const double along = (across ? f.AcrossX : f.DownX) != 0 ? x0 : y0;
    double phase = std::fmod(step * (0.5 - along), 1.0);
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

// Tries one finder pattern as an rMQR symbol's along one direction: none unless the timing
// lines, the sizes and the finder sub-pattern all agree.
std::optional<Frame> TryFrame(const ModuleProbe& probe, const FinderPattern& finder, int ax, int ay,
                              int bx, int by) {
    Frame f;
    f.AcrossX = ax;
    f.AcrossY = ay;
    f.DownX = bx;
    f.DownY = by;
    f.PitchAcross = ax != 0 ? finder.ModuleX : finder.ModuleY;
    f.PitchDown = bx != 0 ? finder.ModuleX : finder.ModuleY;
    f.OriginX = finder.X - kFinderCentre * (f.PitchAcross * ax + f.PitchDown * bx);
    f.OriginY = finder.Y - kFinderCentre * (f.PitchAcross * ay + f.PitchDown * by);
    f.Reversed = finder.Reversed;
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
    // Turned clockwise by the direction of its rows; seen from behind when its columns run a
    // quarter turn anticlockwise of them.
    s.Orientation = f.AcrossX == 1 ? 0 : f.AcrossY == 1 ? 90 : f.AcrossX == -1 ? 180 : 270;
    s.Mirrored = f.AcrossX * f.DownY - f.AcrossY * f.DownX < 0;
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

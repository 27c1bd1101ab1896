#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoder/locate/FinderPatterns.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/PicturePoint.h"

namespace velmira::decoder {

// Three finder patterns read as the finders of one upright, turned or mirrored symbol. In the
// symbol's own orientation the corner finder is its top-left one, the finder along its first
// row its top-right one and the finder down its first column its bottom-left one.
struct SymbolCandidate {
    std::array<int, 3> Finders{};  // indices of the top-left, top-right, bottom-left finders
    PicturePoint TopLeft;          // centres of those finders
    PicturePoint TopRight;
    PicturePoint BottomLeft;
    int Orientation = 0;          // how far the symbol is turned clockwise: 0, 90, 180 or 270
    bool Mirrored = false;        // the symbol seen from behind: its top-right finder is turned to
                                  // the side where the upright symbol has its bottom-left one
    bool Reversed = false;        // light modules on dark (reflectance reversal)
    double ModulePitch = 0;       // mean module size of the three finders, in pixels
    int Modules = 0;              // modules a side from the finders' distance: 4 × version + 17
    std::uint8_t DarkLevel = 0;   // grey level of the symbol's dark modules in the picture
    std::uint8_t LightLevel = 0;  // grey level of its light modules
    std::uint8_t Threshold = 0;   // their midpoint
    bool CrossesOther = false;    // a finder of no part of it lies on its area
    int Group = 0;  // the normal and the mirrored reading of one triple share this number
};

// Groups the finders in threes: the two ends of a side and the corner between them, the sides
// parallel to the picture's axes, at a right angle and equal within the finders' tolerance,
// with modules of like size and the same reflectance, and no other finder on a side between
// its ends (as where labels lie a module or two apart). Each finder goes into at most one
// group; groups are chosen first that cover no other finder and whose timing patterns count
// the modules their finders' distance gives, then the rest. Each grouping gives two
// candidates one after the other, the normal reading first, then the mirrored one (its
// top-right and bottom-left finders exchanged); the caller tries them in this order, and
// stops at a group's first read. A group is followed, in its own number, by up to four of
// the groupings ranked after it that take some of its finders and none of another group's:
// tried only where the group's own reading is not read.
std::vector<SymbolCandidate> GroupFinders(const std::vector<FinderPattern>& finders,
                                          const LuminanceGrid& luminance);

// Candidates of symbols cut by the picture's edge: two finders not claimed by a group, as
// the two ends of a side or as the top-right and bottom-left ends of the diagonal, and the
// third finder where a symbol would have it and the edge cuts its square (or leaves none of
// it), taken at the pair's module size. Where the edge cuts two finders, the second of the
// pair is what is left of a finder on the line from the one found to the edge. Each gives the
// normal and the mirrored reading, one group each from `firstGroup`, at most eight; the modules
// outside the picture are read light, for correction to restore.
std::vector<SymbolCandidate> EdgeCandidates(const std::vector<FinderPattern>& finders,
                                            const std::vector<bool>& claimed,
                                            const LuminanceGrid& luminance, int firstGroup);

// What a timing pattern shows between two finders: the runs between their rings (separators
// included, so N - 14 for an intact symbol of N modules), and the modules a side they make,
// the runs laid on the grid of whole modules their edges fit best. A single damaged timing
// module merges three runs into one three modules long, which changes Runs but not Modules;
// IrregularRuns counts the runs not one module long.
struct TimingCount {
    int Runs = 0;
    int Modules = 0;
    int IrregularRuns = 0;
};

// A timing pattern read in full: its count, and where its module edges lie on the picture's
// axis along it (x when AlongX, else y), each with its module edge number in the symbol's own
// row or column, from 7 (the first finder's separator) to N - 7. No edges when it has no count.
struct TimingLine {
    TimingCount Count;
    bool AlongX = true;
    std::vector<double> Edges;
    std::vector<int> EdgeModules;
};

// The timing pattern on the symbol's own row 6 (between its top-left and top-right finders)
// or, with `column`, on its column 6 (top-left to bottom-left), read with the candidate's
// threshold and reflectance. No runs when the line does not start and end in a finder ring.
TimingCount CountTimingModules(const LuminanceGrid& luminance, const SymbolCandidate& candidate,
                               bool column);
TimingLine ReadTimingLine(const LuminanceGrid& luminance, const SymbolCandidate& candidate,
                          bool column);

}  // namespace velmira::decoder

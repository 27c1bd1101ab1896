#pragma once

#include <optional>
#include <vector>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/PicturePoint.h"
#include "decoder/locate/photo/Homography.h"

namespace velmira::decoder {

// Points of a symbol of `modules` modules a side whose picture positions its timing pattern
// shows (ISO/IEC 18004, 6.3.5): the module edges along row 6 (or, with `column`, column 6),
// from the first finder's ring to the second's, found on the straight picture line that a
// projective transform keeps the row on. The line is looked for within a module of where
// `guess` puts each end, and taken through the middle of the places where it shows the
// pattern whole; the edges are fitted with a one-dimensional projective map, so that the
// positions added lie on the row's true perspective. Adds pairs (symbol point, picture point)
// to `from` and `to`; false, adding none, where the pattern is not seen whole.
bool AddTimingPoints(const LuminanceGrid& luminance, const Homography& guess, int modules,
                     bool column, bool reversed, std::vector<PicturePoint>& from,
                     std::vector<PicturePoint>& to);

// The edges of the rings of the finder pattern centred on symbol point `centre`, crossed
// along the symbol's row and its column through the centre as `guess` lays them, added as
// pairs to `from` and `to`: six to a crossing that shows them all, none to one that does not.
void AddFinderEdgePoints(const LuminanceGrid& luminance, const Homography& guess,
                         PicturePoint centre, bool reversed, std::vector<PicturePoint>& from,
                         std::vector<PicturePoint>& to);

// The modules a side that the timing pattern on row 6 (or column 6) counts, on the lines
// within a module and a half of where `guess`, laid for a symbol of `estimate` modules, puts
// it: the count most of those lines show, of those that give a symbol size. With `parallel`,
// only the lines parallel to the guessed row, a quick look.
std::optional<int> TimingModules(const LuminanceGrid& luminance, const Homography& guess,
                                 int estimate, bool column, bool reversed, bool parallel = false);

}  // namespace velmira::decoder

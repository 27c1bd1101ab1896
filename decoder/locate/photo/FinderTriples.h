#pragma once

#include <functional>
#include <vector>

#include "decoder/locate/FinderPatterns.h"
#include "decoder/locate/PicturePoint.h"

namespace velmira::decoder {

// Three finder patterns that may be one symbol's, at any angle and under a perspective: the
// corner finder and the two at the ends of its sides, those in the order that makes an
// upright, unmirrored symbol (seen from the corner, the top-right finder lies a quarter turn
// anticlockwise from the bottom-left one in the picture, whose y runs down).
struct FinderTriple {
    PicturePoint TopLeft;
    PicturePoint TopRight;
    PicturePoint BottomLeft;
    double ModuleTopLeft = 0;  // each finder's module size, pixels
    double ModuleTopRight = 0;
    double ModuleBottomLeft = 0;
    bool Reversed = false;
    double Modules = 0;  // modules a side as the finders' distances and sizes give it, unrounded
    double Misfit = 0;   // how far the three lie from a square symbol's: 0 for a perfect one
    bool TimingSeen = false;  // the grouping's confirmation held for it
};

// The finder patterns grouped in threes as symbols, the best fitting first: a near right angle
// at the corner (within what a strong perspective leaves of it), sides of similar length,
// modules of similar size and reflectance, and distances that fit a version from 1 to 40.
// Each finder goes into one triple at most, so that of two neighbouring symbols' finders the
// triples of each symbol win over any that mixes them. Of the best fitting `most` × 4, those
// `confirmed` holds for (a timing pattern seen between their finders) come before the rest.
// At most `most` triples, from the `most` × 8 finders crossed by the most rows.
std::vector<FinderTriple> GroupFinderTriples(
    std::vector<FinderPattern> finders, std::size_t most,
    const std::function<bool(const FinderTriple&)>& confirmed = {});

}  // namespace velmira::decoder

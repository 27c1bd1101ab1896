#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/SymbolCandidates.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The picture coordinate of module edge e along one axis, coordinate = Offset + Pitch × e,
// fitted by least squares to the edges a timing pattern shows, each with its edge number;
// none for fewer than two edges, or numbers all alike.
struct AxisFit {
    double Offset = 0;
    double Pitch = 0;
};

std::optional<AxisFit> FitModuleEdges(std::span<const double> edges, std::span<const int> modules);

// The four corners of the candidate as a symbol of `modules` modules a side, in picture
// pixels: its top-left, top-right, bottom-right and bottom-left corner in its own orientation.
std::array<PicturePoint, 4> CandidateCorners(const SymbolCandidate& candidate, int modules);

// Samples the candidate as a symbol of `modules` modules a side into `grid`, (column, row) in
// the symbol's own orientation, 1 for a dark module and 0 for a light one, so that the stages
// after sampling read it as an upright symbol. Module centres are placed between the finder
// centres (module 3 of rows and columns 3 and modules - 4); a module is the pixel at its centre
// or, for modules of 4 pixels or more, the majority of the 3 × 3 pixels round it, and for
// modules under 2 pixels the grey level at the centre weighed from the four pixels round it,
// pushed away from its four neighbours' mean against the blur of a smoothed resize; on the
// candidate's own threshold and reflectance. A module outside the picture is light. A count
// that is no symbol size from version 1 to 40 is an Index error.
void SampleCandidate(const LuminanceGrid& luminance, const SymbolCandidate& candidate, int modules,
                     Grid2D<std::int16_t>& grid);

}  // namespace velmira::decoder

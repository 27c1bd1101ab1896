#pragma once

#include <optional>

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::decoder {

// The module grid of a symbol whose modules need not be a whole number of pixels, found by
// LocateScaledSymbol for SampleScaledModules: module (i, j) has its centre at
// (Left + (i + 1/2) × PitchX, Top + (j + 1/2) × PitchY) in pixel coordinates, pixel x
// covering [x, x + 1).
struct ScaledGrid {
    double Left = 0;
    double Top = 0;
    double PitchX = 0;
    double PitchY = 0;
};

struct ScaledLocateOutcome {
    ScaledGrid Grid;
    std::optional<SizeRejection> Rejection;
};

// Takes the bounding box of the dark pixels as LocateSymbol does, measures the module size as
// a real number on the top-left finder pattern (a NoFinder error when its runs do not fit
// 1:1:3:1:1), counts the modules across and down on the timing patterns and applies the size
// checks to those counts. When they pass it sets Version and ModulePitchX/Y and gives the
// grid, fitted to the module edges that the finder and timing patterns show.
ScaledLocateOutcome LocateScaledSymbol(DecodeContext& context);

}  // namespace velmira::decoder

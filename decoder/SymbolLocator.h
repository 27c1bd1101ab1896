#pragma once

#include <optional>
#include <string>

#include "decoder/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The symbol's place in the picture, found by LocateSymbol for SampleModules. -1 in a box
// edge means no dark pixel was found in that half; ModulePitch -1 means no light pixel lay
// on the first ten steps of the finder pattern's diagonal.
struct SymbolBox {
    Int16 BoxTop;
    Int16 BoxLeft;
    Int16 BoxBottom;
    Int16 BoxRight;
    Int16 ModulePitch;
};

// A symbol whose module counts fail the size checks: the warning to show, and no decode.
struct SizeRejection {
    std::string Text;
    std::string Title;
};

struct LocateOutcome {
    SymbolBox Box;
    std::optional<SizeRejection> Rejection;
};

// Takes the bounding box of the dark pixels as the symbol, measures the module pitch on the
// diagonal of the top-left finder pattern and sets SymbolSize, SymbolHeight and, when the
// size checks pass, Version.
LocateOutcome LocateSymbol(DecodeContext& context);

}  // namespace velmira::decoder

#pragma once

#include <optional>

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/BoxSymbolLocator.h"

namespace velmira::decoder {

// The box of every dark pixel taken as the symbol, as the exact locator takes it, and its
// modules read on a grid of any real pitch fitted to the box. ModuleMatrix filled, and the
// grid's corners in `corners`, or the size rejection.
std::optional<SizeRejection> LocateScaledBox(DecodeContext& c, SymbolCorners& corners);

// The scaled locator: a symbol alone in its picture, zoomed or resized.
class ScaledSymbolLocator final : public BoxSymbolLocator {
public:
    ScaledSymbolLocator() : BoxSymbolLocator(SamplingKind::Scaled) {}

private:
    std::optional<SizeRejection> LocateBox(DecodeContext& c, SymbolCorners& corners) override {
        return LocateScaledBox(c, corners);
    }
};

}  // namespace velmira::decoder

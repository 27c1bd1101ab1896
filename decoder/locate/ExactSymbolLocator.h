#pragma once

#include <optional>

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/BoxSymbolLocator.h"

namespace velmira::decoder {

// The designed locator and sampler: the box of every dark pixel of the mask taken as the
// symbol, one pixel read a module. ModuleMatrix filled, and the box's corners in `corners`,
// or the size rejection.
std::optional<SizeRejection> LocateExactBox(DecodeContext& c, SymbolCorners& corners);

// The exact locator: the designed one.
class ExactSymbolLocator final : public BoxSymbolLocator {
public:
    ExactSymbolLocator() : BoxSymbolLocator(SamplingKind::Exact) {}

private:
    std::optional<SizeRejection> LocateBox(DecodeContext& c, SymbolCorners& corners) override;
    std::optional<SizeRejection> DarkPixelsRejection(DecodeContext& c,
                                                     const DarkPixels& dark) const override {
        return RejectionFromDarkPixels(c, dark, UnmeasuredPitch::Rejects);
    }
};

}  // namespace velmira::decoder

#pragma once

#include <optional>

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/BoxSymbolLocator.h"

namespace velmira::decoder {

// The box of every dark pixel taken as the symbol, as the exact locator takes it, and its
// modules read on a grid of any real pitch fitted to the box. ModuleMatrix filled, and the
// grid's corners in `corners`, or the size rejection.
std::optional<SizeRejection> LocateScaledBox(DecodeContext& c, SymbolCorners& corners);

// The scaled locator: a symbol alone in its picture, zoomed or resized. After the exact
// locator (`afterExact`) it looks only where the dark pixels' box, as its rows show it, is
// about square: a page of text and boxes goes straight to the next locator, as from the exact
// one, without the scaled grid's walk over the page.
class ScaledSymbolLocator final : public BoxSymbolLocator {
public:
    explicit ScaledSymbolLocator(bool afterExact = false)
        : BoxSymbolLocator(SamplingKind::Scaled), afterExact_(afterExact) {}

private:
    std::optional<SizeRejection> LocateBox(DecodeContext& c, SymbolCorners& corners) override;
    std::optional<SizeRejection> DarkPixelsRejection(DecodeContext& c,
                                                     const DarkPixels& dark) const override;
    bool RejectionSettles(const DecodeContext& c) const;

    bool afterExact_;
};

}  // namespace velmira::decoder

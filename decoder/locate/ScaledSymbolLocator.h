#pragma once

#include <optional>
#include <string>

#include "decoder/DecodeContext.h"
#include "decoder/ScaledLocator.h"
#include "decoder/locate/Locator.h"

namespace velmira::decoder {

// The box of every dark pixel taken as the symbol, as the exact locator takes it, and its
// modules read on a grid of any real pitch fitted to the box. ModuleMatrix filled, and the
// grid's corners in `corners`, or the size rejection.
std::optional<SizeRejection> LocateScaledBox(DecodeContext& c, SymbolCorners& corners);

// The scaled locator: a symbol alone in its picture, zoomed or resized.
class ScaledSymbolLocator final : public Locator {
public:
    LocatorKind Kind() const override { return LocatorKind::Exact; }
    std::size_t Find(LocatorPicture& picture) override;
    int GroupOf(std::size_t) const override { return 0; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) override;
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const override;

private:
    std::optional<SizeRejection> rejection_;
    SymbolCorners corners_{};
};

}  // namespace velmira::decoder

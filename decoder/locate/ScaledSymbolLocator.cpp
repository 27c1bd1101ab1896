#include "decoder/locate/ScaledSymbolLocator.h"

#include <algorithm>
#include <cstdlib>

#include "decoder/locate/ScaledLocator.h"
#include "decoder/locate/ScaledSampler.h"

namespace velmira::decoder {

std::optional<SizeRejection> LocateScaledBox(DecodeContext& c, SymbolCorners& corners) {
    const ScaledLocateOutcome located =
        InStage(DecodeStage::LocateScaledSymbol, [&] { return LocateScaledSymbol(c); });
    if (located.Rejection) return located.Rejection;
    InStage(DecodeStage::SampleScaledModules, [&] { SampleScaledModules(c, located.Grid); });
    const double n = c.SymbolSize.Value();
    const double left = located.Grid.Left;
    const double top = located.Grid.Top;
    const double width = n * located.Grid.PitchX;
    const double height = n * located.Grid.PitchY;
    corners = {PicturePoint{left, top}, PicturePoint{left + width, top},
               PicturePoint{left + width, top + height}, PicturePoint{left, top + height}};
    return std::nullopt;
}

bool ScaledSymbolLocator::RejectionSettles(const DecodeContext& c) const {
    if (!afterExact_) return false;
    // A resized symbol's box, counted in whole pixels a module, is square within a module or
    // two; a page's is far from it.
    constexpr int kSquareModules = 2;
    constexpr int kSquareShare = 8;
    const int across = c.SymbolSize.Value();
    const int down = c.SymbolHeight.Value();
    const int larger = std::max(across, down);
    return std::abs(across - down) > std::max(kSquareModules, larger / kSquareShare);
}

std::optional<SizeRejection> ScaledSymbolLocator::DarkPixelsRejection(
    DecodeContext& c, const DarkPixels& dark) const {
    if (!afterExact_) return std::nullopt;
    std::optional<SizeRejection> rejection =
        RejectionFromDarkPixels(c, dark, UnmeasuredPitch::Undecided);
    if (rejection && RejectionSettles(c)) return rejection;
    return std::nullopt;
}

std::optional<SizeRejection> ScaledSymbolLocator::LocateBox(DecodeContext& c,
                                                            SymbolCorners& corners) {
    if (afterExact_) {
        std::optional<SizeRejection> rejection =
            InStage(DecodeStage::LocateSymbol, [&] { return RejectionFromRows(c); });
        if (rejection && RejectionSettles(c)) return rejection;
    }
    return LocateScaledBox(c, corners);
}

}  // namespace velmira::decoder

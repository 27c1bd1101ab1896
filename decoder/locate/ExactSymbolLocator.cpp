#include "decoder/locate/ExactSymbolLocator.h"

#include "decoder/locate/ModuleSampler.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::decoder {

std::optional<SizeRejection> LocateExactBox(DecodeContext& c, SymbolCorners& corners) {
    const LocateOutcome located =
        InStage(DecodeStage::LocateSymbol, [&] { return LocateSymbol(c); });
    if (located.Rejection) return located.Rejection;
    InStage(DecodeStage::SampleModules, [&] { SampleModules(c, located.Box); });
    const double side = static_cast<double>(located.Box.ModulePitch.Value()) * c.SymbolSize.Value();
    const double left = located.Box.BoxLeft.Value();
    const double top = located.Box.BoxTop.Value();
    corners = {PicturePoint{left, top}, PicturePoint{left + side, top},
               PicturePoint{left + side, top + side}, PicturePoint{left, top + side}};
    return std::nullopt;
}

std::optional<SizeRejection> ExactSymbolLocator::LocateBox(DecodeContext& c,
                                                           SymbolCorners& corners) {
    // A page whose dark pixels the designed locator would reject as a symbol's box goes
    // straight to the next locator, without walking the mask's columns.
    if (!BoxChecked()) {
        if (std::optional<SizeRejection> rejection =
                InStage(DecodeStage::LocateSymbol, [&] { return RejectionFromRows(c); })) {
            return rejection;
        }
    }
    return LocateExactBox(c, corners);
}

}  // namespace velmira::decoder

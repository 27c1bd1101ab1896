#include "decoder/locate/ScaledSymbolLocator.h"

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

}  // namespace velmira::decoder

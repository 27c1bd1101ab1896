#include "decoder/locate/ScaledSymbolLocator.h"

#include <utility>

#include "decoder/ScaledSampler.h"
#include "decoder/locate/ExactSymbolLocator.h"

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

std::size_t ScaledSymbolLocator::Find(LocatorPicture& picture) {
    rejection_ = LocateScaledBox(picture.Binarized, corners_);
    return rejection_ ? 0 : 1;
}

CandidateSample ScaledSymbolLocator::Sample(LocatorPicture& picture, std::size_t) {
    return {BoxSymbol(picture.Binarized, corners_, SamplingKind::Scaled), corners_, {}};
}

std::string ScaledSymbolLocator::NothingRead(const PictureReading&,
                                             std::vector<DroppedCandidate>& dropped) const {
    return BoxOutcome(rejection_, dropped);
}

}  // namespace velmira::decoder

#include "decoder/locate/ExactSymbolLocator.h"

#include <utility>

#include "decoder/ModuleSampler.h"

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

SampledSymbol BoxSymbol(const DecodeContext& c, const SymbolCorners& corners,
                        SamplingKind sampling) {
    SampledSymbol s;
    s.Size = c.SymbolSize.Value();
    s.Modules = c.ModuleMatrix;
    s.Corners = corners;
    s.ModulePitchX = c.ModulePitchX;
    s.ModulePitchY = c.ModulePitchY;
    s.Locator = LocatorKind::Exact;
    s.Sampling = sampling;
    return s;
}

std::string RejectedOutcome(const SizeRejection& rejection) {
    return "the box of the dark pixels rejected: " + rejection.Title + ": " + rejection.Text;
}

std::string BoxOutcome(const std::optional<SizeRejection>& rejection,
                       std::vector<DroppedCandidate>& dropped) {
    if (rejection) return RejectedOutcome(*rejection);
    // The one symbol's reason is the locator's outcome.
    std::string reason = dropped.empty() ? std::string() : std::move(dropped.front().Reason);
    dropped.clear();
    return reason;
}

std::size_t ExactSymbolLocator::Find(LocatorPicture& picture) {
    DecodeContext& c = picture.Binarized;
    // A page whose dark pixels the designed locator would reject as a symbol's box goes
    // straight to the next locator, without walking the mask's columns.
    rejection_ = InStage(DecodeStage::LocateSymbol, [&] { return RejectionFromRows(c); });
    if (!rejection_) rejection_ = LocateExactBox(c, corners_);
    return rejection_ ? 0 : 1;
}

CandidateSample ExactSymbolLocator::Sample(LocatorPicture& picture, std::size_t) {
    return {BoxSymbol(picture.Binarized, corners_, SamplingKind::Exact), corners_, {}};
}

std::string ExactSymbolLocator::NothingRead(const PictureReading&,
                                            std::vector<DroppedCandidate>& dropped) const {
    return BoxOutcome(rejection_, dropped);
}

}  // namespace velmira::decoder

#include "decoder/locate/BoxSymbolLocator.h"

#include <utility>

namespace velmira::decoder {

std::string RejectedOutcome(const SizeRejection& rejection) {
    return "the box of the dark pixels rejected: " + rejection.Title + ": " + rejection.Text;
}

std::size_t BoxSymbolLocator::Find(LocatorPicture& picture) {
    rejection_ = LocateBox(picture.Binarized, corners_);
    return rejection_ ? 0 : 1;
}

CandidateSample BoxSymbolLocator::Sample(LocatorPicture& picture, std::size_t) {
    const DecodeContext& c = picture.Binarized;
    SampledSymbol s;
    s.Size = s.Height = c.SymbolSize.Value();
    s.Modules = c.ModuleMatrix;
    s.Corners = corners_;
    s.ModulePitchX = c.ModulePitchX;
    s.ModulePitchY = c.ModulePitchY;
    s.Locator = LocatorKind::Exact;
    s.Sampling = sampling_;
    return {std::move(s), corners_, {}};
}

std::string BoxSymbolLocator::NothingRead(const PictureReading&,
                                          std::vector<DroppedCandidate>& dropped) const {
    if (rejection_) return RejectedOutcome(*rejection_);
    // The one symbol's reason is the locator's outcome.
    std::string reason = dropped.empty() ? std::string() : std::move(dropped.front().Reason);
    dropped.clear();
    return reason;
}

}  // namespace velmira::decoder

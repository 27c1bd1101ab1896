#include "decoder/locate/BoxSymbolLocator.h"

#include <utility>

namespace velmira::decoder {

std::string RejectedOutcome(const SizeRejection& rejection) {
    return "the box of the dark pixels rejected: " + rejection.Title + ": " + rejection.Text;
}

std::size_t BoxSymbolLocator::Find(LocatorPicture& picture) {
    failure_.clear();
    DecodeContext& c = picture.Binarized;
    // The box of a picture read from rows is first looked at in its packed dark pixels: a
    // page's is rejected there, and the mask is made only for a box that may be a symbol's.
    const auto locate = [&] {
        if (picture.Dark != nullptr && picture.Dark->Pending()) {
            if (std::optional<SizeRejection> rejection = InStage(DecodeStage::LocateSymbol, [&] {
                    return DarkPixelsRejection(c, *picture.Dark);
                })) {
                return rejection;
            }
            picture.Dark->MakeMask(c.PixelMask);
        }
        return LocateBox(c, corners_);
    };
    if (sampling_ != SamplingKind::Scaled) {
        rejection_ = locate();
        return rejection_ ? 0 : 1;
    }
    // The scaled grid is tried beside the exact one, never alone: what stops it is its
    // outcome, told as the scaled grid's, and the next locator looks.
    try {
        rejection_ = locate();
    } catch (const DecodeError& e) {
        rejection_.reset();
        failure_ = e.Detail();
        return 0;
    }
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
    // Where the full profile tries both grids on the box, the scaled one says which it is.
    const std::string grid = sampling_ == SamplingKind::Scaled ? "on the scaled grid: " : "";
    if (rejection_) return grid + RejectedOutcome(*rejection_);
    if (!failure_.empty()) return grid + failure_;
    // The one symbol's reason is the locator's outcome.
    std::string reason = dropped.empty() ? std::string() : std::move(dropped.front().Reason);
    dropped.clear();
    return grid + reason;
}

}  // namespace velmira::decoder

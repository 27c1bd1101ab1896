#pragma once

#include <optional>
#include <string>
#include <vector>

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/Locator.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::decoder {

// Why the box of the dark pixels is no symbol, as the locators report it.
std::string RejectedOutcome(const SizeRejection& rejection);

// A locator that takes the box of every dark pixel of the mask as its one candidate, the
// symbol alone in its picture, and samples it into the mask's context.
class BoxSymbolLocator : public Locator {
public:
    LocatorKind Kind() const override { return LocatorKind::Exact; }
    std::size_t Find(LocatorPicture& picture) final;
    int GroupOf(std::size_t) const final { return 0; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) final;
    // The box's rejection, or why its one symbol was not read, which leaves `dropped` empty.
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const final;

protected:
    explicit BoxSymbolLocator(SamplingKind sampling) : sampling_(sampling) {}
    // ModuleMatrix filled, and the box's corners in `corners`, or the size rejection.
    virtual std::optional<SizeRejection> LocateBox(DecodeContext& c, SymbolCorners& corners) = 0;
    // The rejection that LocateBox would give, where the packed dark pixels of a picture read
    // from rows decide it without the mask; none where LocateBox must run.
    virtual std::optional<SizeRejection> DarkPixelsRejection(DecodeContext& c,
                                                             const DarkPixels& dark) const = 0;

private:
    SamplingKind sampling_;
    std::optional<SizeRejection> rejection_;
    std::string failure_;  // what stopped the scaled grid, which raises nothing
    SymbolCorners corners_{};
};

}  // namespace velmira::decoder

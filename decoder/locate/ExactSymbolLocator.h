#pragma once

#include <optional>
#include <string>

#include "decoder/DecodeContext.h"
#include "decoder/SymbolLocator.h"
#include "decoder/locate/Locator.h"

namespace velmira::decoder {

// The designed locator and sampler: the box of every dark pixel of the mask taken as the
// symbol, one pixel read a module. ModuleMatrix filled, and the box's corners in `corners`,
// or the size rejection.
std::optional<SizeRejection> LocateExactBox(DecodeContext& c, SymbolCorners& corners);

// The symbol of a box the locators sampled into the mask's context: ModuleMatrix as it stands.
SampledSymbol BoxSymbol(const DecodeContext& c, const SymbolCorners& corners,
                        SamplingKind sampling);

// Why the box of the dark pixels is no symbol, as the locators report it.
std::string RejectedOutcome(const SizeRejection& rejection);

// What a box locator made of a picture it read nothing in: the box's rejection, or why its
// one symbol was not read, which leaves `dropped` empty.
std::string BoxOutcome(const std::optional<SizeRejection>& rejection,
                       std::vector<DroppedCandidate>& dropped);

// The exact locator: the designed one, the symbol alone in its picture.
class ExactSymbolLocator final : public Locator {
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

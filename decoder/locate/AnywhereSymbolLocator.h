#pragma once

#include <vector>

#include "decoder/locate/Locator.h"
#include "decoder/locate/SymbolCandidates.h"

namespace velmira::decoder {

// The anywhere locator: finder patterns anywhere in the picture's grey levels, upright or
// turned by quarter turns, mirrored, light on dark, grouped in threes as symbols; each
// candidate sampled at the module count its timing patterns and format information confirm.
class AnywhereSymbolLocator final : public Locator {
public:
    LocatorKind Kind() const override { return LocatorKind::Anywhere; }
    std::size_t Find(LocatorPicture& picture) override;
    int GroupOf(std::size_t candidate) const override { return candidates_[candidate].Group; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) override;
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const override;

private:
    std::vector<SymbolCandidate> candidates_;
};

}  // namespace velmira::decoder

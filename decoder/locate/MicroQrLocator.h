#pragma once

#include <vector>

#include "decoder/locate/Locator.h"
#include "decoder/locate/PicturePoint.h"

namespace velmira::decoder {

// A Micro QR symbol's place in the picture as its finder pattern and timing patterns give it:
// its top-left corner, the picture's unit steps along the symbol's own rows (Across) and down
// its columns (Down), and each timing pattern's module edges fitted: edge e lies
// (Start + Step × e) / (1 + Shrink × e) pixels from Corner along its axis, Shrink 0 unless a
// perspective makes the modules grow along it; Pitch is the mean module size.
struct MicroQrCandidate {
    int Finder = 0;  // the finder pattern's index, the candidate's group
    int Modules = 0;
    PicturePoint Corner;
    PicturePoint Across;
    PicturePoint Down;
    double AcrossPitch = 0;
    double DownPitch = 0;
    double AcrossStart = 0;
    double AcrossStep = 0;
    double AcrossShrink = 0;
    double DownStart = 0;
    double DownStep = 0;
    double DownShrink = 0;
    bool Reversed = false;
    double Threshold = 0;  // between the finder's dark and light levels
};

// The Micro QR locator: lone finder patterns anywhere in the picture's grey levels, at any
// angle, mirrored or light on dark, each taken as a Micro QR symbol's where timing patterns
// of alternating modules run from one of its corners along both sides that meet there, each
// to the same length, 11 to 17 modules, and end in the quiet zone. The symbol is sampled on
// the grid those timing patterns' edges give, projective under a mild perspective. A finder
// of a QR Code symbol has no such timing patterns beside its outer ring and gives no
// candidate, and one inside a symbol read already is not looked at; nor is any picture whose
// one symbol the exact locator read, as its dark pixels all lie in that symbol.
class MicroQrLocator final : public Locator {
public:
    LocatorKind Kind() const override { return LocatorKind::Anywhere; }
    std::size_t Find(LocatorPicture& picture) override;
    int GroupOf(std::size_t candidate) const override { return candidates_[candidate].Finder; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) override;
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const override;

private:
    std::vector<MicroQrCandidate> candidates_;
    std::size_t finders_ = 0;
};

}  // namespace velmira::decoder

#pragma once

#include <vector>

#include "decoder/locate/Locator.h"

namespace velmira::decoder {

// The rMQR locator (ISO/IEC 23941): each finder pattern of the picture tried as an rMQR
// symbol's, its long edge along any of the picture's four directions, mirrored or not: the
// timing pattern along the top edge, counted module by module from the finder pattern to the
// corner finder pattern, gives the width, the left edge down to the bottom-left corner
// pattern the height, and the finder sub-pattern where they meet confirms both. Each
// candidate is sampled on the grid those edges measure.
class RmqrLocator final : public Locator {
public:
    // Where a candidate lies: the picture point of its top-left corner, the unit directions of
    // the symbol's rows (Across) and columns (Down), and its pixels a module along each.
    struct Frame {
        double OriginX = 0;
        double OriginY = 0;
        double AcrossX = 1;
        double AcrossY = 0;
        double DownX = 0;
        double DownY = 1;
        int Orientation = 0;  // the quarter turn nearest the rows' direction, clockwise
        bool Mirrored = false;
        bool Tilted = false;  // the directions are no quarter turn of the picture's axes
        double PitchAcross = 0;
        double PitchDown = 0;
        int Width = 0;
        int Height = 0;
        bool Reversed = false;
        int Group = 0;
    };

    LocatorKind Kind() const override { return LocatorKind::Anywhere; }
    std::size_t Find(LocatorPicture& picture) override;
    int GroupOf(std::size_t candidate) const override { return frames_[candidate].Group; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) override;
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const override;

private:
    std::vector<Frame> frames_;
};

}  // namespace velmira::decoder

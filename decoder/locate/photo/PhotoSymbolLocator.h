#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "decoder/locate/Locator.h"
#include "decoder/locate/photo/AreaSampler.h"
#include "decoder/locate/photo/FinderTriples.h"

namespace velmira::decoder {

// The photo locator: finder patterns at any angle and scale, light on dark or mirrored too,
// grouped in threes under a perspective; each triple sampled through a homography that its
// alignment pattern fixes (for version 1, the finders' own sizes), refined over the other
// alignment patterns, each module read over its area against a threshold local to it. A triple
// gives several candidates, one group: its two mirror readings on each of the grids and
// thresholds, the likeliest first, so that one that does not verify is retried before the
// triple is dropped.
class PhotoSymbolLocator final : public Locator {
public:
    LocatorKind Kind() const override { return LocatorKind::Photo; }
    std::size_t Find(LocatorPicture& picture) override;
    int GroupOf(std::size_t candidate) const override { return candidates_[candidate].Group; }
    CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) override;
    std::string NothingRead(const PictureReading& reading,
                            std::vector<DroppedCandidate>& dropped) const override;

    // The ways one triple's grid is laid, in the order tried.
    enum class GridKind {
        Timing,       // fitted to the finder centres and the timing patterns' edges
        Perspective,  // the fourth corner from the finders' sizes, moved to the alignment pattern
        Affine,       // the fourth corner completing the parallelogram, moved likewise
    };

private:
    struct Candidate {
        int Group = 0;
        GridKind Grid = GridKind::Perspective;
        ModuleThreshold Threshold = ModuleThreshold::LocalMean;
        bool Mirrored = false;
    };
    // The last grid sampled, kept for the next candidate of its group and grid kind.
    struct Sampled {
        int Group = -1;
        GridKind Grid = GridKind::Perspective;
        bool Mirrored = false;
        std::optional<PerspectiveGrid> Layout;
        ModuleLevels Levels;
        std::string Refusal;
    };

    std::vector<FinderTriple> triples_;
    std::vector<Candidate> candidates_;
    std::size_t findersSeen_ = 0;
    LuminanceGrid flattened_;  // the grey levels with the light divided out, when looked at
    LuminanceGrid deepened_;   // and with their mid tones deepened, when looked at
    std::vector<const LuminanceGrid*> sources_;  // the levels each triple was found on
    std::vector<int> timingCounts_;              // each triple's timing count: -1 not yet, 0 none
    Sampled last_;
};

}  // namespace velmira::decoder

#include "decoder/locate/AnywhereSymbolLocator.h"

#include <cmath>
#include <utility>

#include "decoder/locate/CandidateGrid.h"
#include "decoder/locate/CandidateSampler.h"
#include "decoder/locate/FinderPatterns.h"

namespace velmira::decoder {

namespace {

std::string Counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

}  // namespace

std::size_t AnywhereSymbolLocator::Find(LocatorPicture& picture) {
    PictureReading& reading = picture.Reading;
    if (!picture.LuminanceRead) {
        InStage(DecodeStage::ReadLuminance, [&] {
            ReadLuminance(picture.Binarized, picture.FileBytes, reading.Luminance, picture.Blocks);
        });
    }
    candidates_ = InStage(DecodeStage::GroupFinders, [&] {
        LocalThreshold threshold(std::move(picture.Blocks));
        std::vector<FinderPattern> finders = FindFinderPatterns(reading.Luminance, threshold);
        reading.Finders.clear();
        for (const FinderPattern& f : finders)
            reading.Finders.push_back(
                FinderSeen{PicturePoint{f.X, f.Y}, f.Module(), f.Reversed, f.Rows});
        reading.FindersSearched = true;
        std::vector<SymbolCandidate> grouped = GroupFinders(finders, reading.Luminance);
        // Then the symbols the picture's edge cuts, of the finders no group took.
        std::vector<bool> claimed(finders.size(), false);
        for (const SymbolCandidate& c : grouped) {
            for (const int f : c.Finders)
                claimed[static_cast<std::size_t>(f)] = true;
        }
        const int groups = grouped.empty() ? 0 : grouped.back().Group + 1;
        std::vector<SymbolCandidate> cut =
            EdgeCandidates(finders, claimed, reading.Luminance, groups);
        grouped.insert(grouped.end(), cut.begin(), cut.end());
        reading.FinderSearch.emplace(FinderPatternSearch{std::move(threshold), std::move(finders)});
        return grouped;
    });
    picture.LuminanceRead = false;  // the blocks are spent
    reading.FinderFound = !candidates_.empty();
    return candidates_.size();
}

CandidateSample AnywhereSymbolLocator::Sample(LocatorPicture& picture, std::size_t k) {
    const SymbolCandidate& candidate = candidates_[k];
    CandidateSample out;
    SampledSymbol s;
    const ModuleCountChoice choice = InStage(DecodeStage::ChooseModuleCount, [&] {
        return ChooseModuleCount(picture.Reading.Luminance, candidate, s.Modules);
    });
    if (choice.Modules == 0) {
        out.Corners = CandidateCorners(candidate, candidate.Modules);
        out.Refusal = choice.Refusal;
        return out;
    }
    const int n = choice.Modules;
    const double between = n - 7;
    s.Size = s.Height = n;
    s.ModulePitchX = std::hypot(candidate.TopRight.X - candidate.TopLeft.X,
                                candidate.TopRight.Y - candidate.TopLeft.Y) /
                     between;
    s.ModulePitchY = std::hypot(candidate.BottomLeft.X - candidate.TopLeft.X,
                                candidate.BottomLeft.Y - candidate.TopLeft.Y) /
                     between;
    s.Corners = CandidateCorners(candidate, n);
    s.Orientation = candidate.Orientation;
    s.Mirrored = candidate.Mirrored;
    s.Reversed = candidate.Reversed;
    s.Locator = LocatorKind::Anywhere;
    s.Sampling = SamplingKind::Anywhere;
    out.Corners = s.Corners;
    out.Symbol = std::move(s);
    return out;
}

std::string AnywhereSymbolLocator::NothingRead(const PictureReading& reading,
                                               std::vector<DroppedCandidate>& dropped) const {
    const std::size_t finders = reading.Finders.size();
    if (finders == 0) return "no finder pattern";
    const std::string seen = Counted(finders, "finder pattern");
    if (dropped.empty()) return seen + ", no three lying as a symbol's";
    return seen + ", " + Counted(dropped.size(), "candidate") + ", none read";
}

}  // namespace velmira::decoder

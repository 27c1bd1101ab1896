#include "decoder/geometry/FunctionPatterns.h"

#include "decoder/geometry/AlignmentTable.h"

namespace velmira::decoder {

namespace {

bool HasVersionInformation(int version) {
    return version >= 7 && version <= 40;
}

}  // namespace

std::vector<FunctionRegion> FunctionRegions(int version, int size) {
    const int n = size;
    using K = ModuleKind;
    std::vector<FunctionRegion> regions;
    regions.reserve(64);  // at most 46 alignment patterns and 14 more
    // Alignment patterns on every pair of centres, except the three at the finder patterns.
    const AlignmentCentreList centres = AlignmentCentres(version);
    const int last = centres.Count - 1;
    for (int i = 0; i < centres.Count; ++i) {
        for (int j = 0; j < centres.Count; ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
            const int cx = centres.Centres[i].Value();
            const int cy = centres.Centres[j].Value();
            regions.push_back({cx - 2, cx + 2, cy - 2, cy + 2, K::Alignment});
        }
    }
    regions.insert(
        regions.end(),
        {
            // Each corner area: what its separator leaves of it is format information, bar the
            // timing modules (8, 6) and (6, 8) and the dark module.
            {0, 8, 0, 8, K::Format},
            {n - 8, n - 1, 0, 8, K::Format},
            {0, 8, n - 8, n - 1, K::Format},
            {0, 7, 0, 7, K::Separator},
            {n - 8, n - 1, 0, 7, K::Separator},
            {0, 7, n - 8, n - 1, K::Separator},
            {0, 6, 0, 6, K::Finder},
            {n - 7, n - 1, 0, 6, K::Finder},
            {0, 6, n - 7, n - 1, K::Finder},
            {8, 8, n - 8, n - 8, K::DarkModule},
            // The timing patterns run between the separators.
            {8, n - 9, 6, 6, K::Timing},
            {6, 6, 8, n - 9, K::Timing},
        });
    // Version information, 3 × 6 beside the top-right finder and its transpose at the bottom
    // left.
    if (HasVersionInformation(version)) {
        regions.push_back({n - 11, n - 9, 0, 5, K::Version});
        regions.push_back({0, 5, n - 11, n - 9, K::Version});
    }
    return regions;
}

std::int16_t MarkerOf(ModuleKind kind) {
    switch (kind) {
        case ModuleKind::Alignment:
            return AlignmentMarker;
        case ModuleKind::Timing:
            return TimingMarker;
        case ModuleKind::Version:
            return VersionMarker;
        case ModuleKind::Finder:
        case ModuleKind::Separator:
        case ModuleKind::Format:
        case ModuleKind::DarkModule:
            return FinderMarker;
        case ModuleKind::Data:
            break;
    }
    return 0;
}

void MarkFunctionPatterns(DecodeContext& context, Int16 version) {
    DecodeContext& c = context;
    const Int16 n = c.SymbolSize;
    for (const FunctionRegion& r : FunctionRegions(version.Value(), c.SymbolSize.Value())) {
        const std::int16_t marker = MarkerOf(r.Kind);
        for (Int16 x = r.FirstColumn; x <= r.LastColumn; ++x) {
            for (Int16 y = r.FirstRow; y <= r.LastRow; ++y)
                c.ModuleMatrix(x, y) = marker;
        }
    }
    // The timing marker lies over the whole of row 6 and column 6, through the finder patterns
    // and separators too: the marking has always read so.
    for (Int16 k = 0; k < n; ++k) {
        c.ModuleMatrix(k, 6) = TimingMarker;
        c.ModuleMatrix(6, k) = TimingMarker;
    }
}

}  // namespace velmira::decoder

#include "decoder/FunctionPatterns.h"

#include <initializer_list>

namespace velmira {

namespace {

// Alignment pattern centres (ISO/IEC 18004, Annex E, Table E.1), written per group of
// versions as linear formulas in d, the version minus the group's first version.
struct CentreGroup {
    std::int16_t FirstVersion;
    std::int16_t LastVersion;
    std::int16_t Count;
    std::int16_t Base[7];   // centre at d = 0
    std::int16_t Slope[7];  // change per version within the group
};

constexpr CentreGroup kCentreGroups[] = {
    {2, 6, 2, {6, 18}, {0, 4}},
    {7, 13, 3, {6, 22, 38}, {0, 2, 4}},
    {14, 16, 4, {6, 26, 46, 66}, {0, 0, 2, 4}},
    {17, 19, 4, {6, 30, 54, 78}, {0, 0, 2, 4}},
    {20, 20, 4, {6, 34, 62, 90}, {0, 0, 0, 0}},
    {21, 22, 5, {6, 28, 50, 72, 94}, {0, -2, 0, 2, 4}},
    {23, 24, 5, {6, 30, 54, 78, 102}, {0, -2, 0, 2, 4}},
    {25, 26, 5, {6, 32, 58, 84, 110}, {0, -2, 0, 2, 4}},
    {27, 27, 5, {6, 34, 62, 90, 118}, {0, 0, 0, 0, 0}},
    {28, 29, 6, {6, 26, 50, 74, 98, 122}, {0, 4, 4, 4, 4, 4}},
    {30, 32, 6, {6, 26, 52, 78, 104, 130}, {0, 4, 4, 4, 4, 4}},
    {33, 34, 6, {6, 30, 58, 86, 114, 142}, {0, 4, 4, 4, 4, 4}},
    {35, 36, 7, {6, 30, 54, 78, 102, 126, 150}, {0, -6, -4, -2, 0, 2, 4}},
    {37, 38, 7, {6, 28, 54, 80, 106, 132, 158}, {0, 4, 4, 4, 4, 4, 4}},
    {39, 40, 7, {6, 26, 54, 82, 110, 138, 166}, {0, 4, 4, 4, 4, 4, 4}},
};

bool HasVersionInformation(Int16 version) {
    return version >= 7 && version <= 40;
}

void Fill(DecodeContext& c, Int16 firstColumn, Int16 lastColumn, Int16 firstRow, Int16 lastRow,
          std::int16_t marker) {
    for (Int16 x = firstColumn; x <= lastColumn; ++x) {
        for (Int16 y = firstRow; y <= lastRow; ++y)
            c.ModuleMatrix(x, y) = marker;
    }
}

}  // namespace

AlignmentCentreList AlignmentCentres(Int16 version) {
    AlignmentCentreList list;
    for (const CentreGroup& g : kCentreGroups) {
        if (version < g.FirstVersion || version > g.LastVersion) continue;
        const Int16 d = version - g.FirstVersion;
        list.Count = g.Count;
        for (int k = 0; k < g.Count; ++k)
            list.Centres[k] = Int16(g.Base[k]) + d * g.Slope[k];
    }
    return list;
}

void MarkFunctionPatterns(DecodeContext& context, Int16 version) {
    DecodeContext& c = context;
    const Int16 n = c.SymbolSize;

    // Alignment patterns on every pair of centres, except the three at the finder patterns.
    const AlignmentCentreList centres = AlignmentCentres(version);
    const int last = centres.Count - 1;
    for (int i = 0; i < centres.Count; ++i) {
        for (int j = 0; j < centres.Count; ++j) {
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
            const Int16 cx = centres.Centres[i];
            const Int16 cy = centres.Centres[j];
            Fill(c, cx - 2, cx + 2, cy - 2, cy + 2, AlignmentMarker);
        }
    }

    // The three corner areas: finder pattern, separator, format information, dark module.
    Fill(c, 0, 8, 0, 8, FinderMarker);
    Fill(c, 0, 8, n - 8, n - 1, FinderMarker);
    Fill(c, n - 8, n - 1, 0, 8, FinderMarker);

    // Timing patterns, whole row 6 and column 6, over whatever lay there.
    for (Int16 k = 0; k < n; ++k) {
        c.ModuleMatrix(k, 6) = TimingMarker;
        c.ModuleMatrix(6, k) = TimingMarker;
    }

    // Version information, 6 × 3 beside the top-right finder and its mirror at the bottom left.
    if (HasVersionInformation(version)) {
        for (Int16 x = n - 11; x <= n - 9; ++x) {
            for (Int16 y = 0; y <= 5; ++y) {
                c.ModuleMatrix(x, y) = VersionMarker;
                c.ModuleMatrix(y, x) = VersionMarker;
            }
        }
    }
}

}  // namespace velmira

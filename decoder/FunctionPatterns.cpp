#include "decoder/FunctionPatterns.h"

#include "decoder/AlignmentTable.h"

namespace velmira::decoder {

namespace {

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

}  // namespace velmira::decoder

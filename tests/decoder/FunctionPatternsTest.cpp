#include "decoder/geometry/FunctionPatterns.h"

#include "decoder/geometry/AlignmentTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::CountCells;

// Total codewords of each version, ISO/IEC 18004 Table 1 (index = version - 1).
constexpr std::array<int, 40> kTotalCodewords{
    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,  581,
    655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828, 1921,
    2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};

// Remainder bits of each version, ISO/IEC 18004 Table 1.
int RemainderBits(int version) {
    if (version == 1) return 0;
    if (version <= 6) return 7;
    if (version <= 13) return 0;
    if (version <= 20) return 3;
    if (version <= 27) return 4;
    if (version <= 34) return 3;
    return 0;
}

// The alignment centres of the decoder's Annex E table as plain integers.
std::vector<int> Centres(int version) {
    const AlignmentCentreList list = AlignmentCentres(version);
    std::vector<int> out;
    for (int k = 0; k < list.Count; ++k)
        out.push_back(list.Centres[k].Value());
    return out;
}

// A sampled-looking grid: data and function cells alike hold 0 or 1.
std::int16_t Sampled(int col, int row) {
    return static_cast<std::int16_t>((col * 5 + row * 3) % 7 < 3);
}

void MarkVersion(DecodeContext& ctx, int version, int size) {
    ctx.SymbolSize = size;
    ctx.ModuleMatrix.Reset(size, size);
    for (int c = 0; c < size; ++c) {
        for (int r = 0; r < size; ++r)
            ctx.ModuleMatrix(c, r) = Sampled(c, r);
    }
    MarkFunctionPatterns(ctx, version);
}

// Annex E builds every row the same way: the first centre on the timing column 6, the last
// 7 modules in from the far edge, v / 7 + 2 centres, and the ones after the first spaced
// evenly, an even number of modules apart. A mistyped row breaks one of these.
TEST(FunctionPatternsTest, AlignmentTableRowsFollowAnnexEsConstruction) {
    EXPECT_TRUE(Centres(1).empty());
    for (int version = 2; version <= 40; ++version) {
        SCOPED_TRACE(version);
        const std::vector<int> c = Centres(version);
        ASSERT_EQ(static_cast<int>(c.size()), version / 7 + 2);
        EXPECT_EQ(c.front(), 6);
        EXPECT_EQ(c.back(), 17 + 4 * version - 7);
        for (std::size_t k = 2; k < c.size(); ++k) {
            EXPECT_EQ(c[k] - c[k - 1], c.back() - c[c.size() - 2]) << k;
            EXPECT_EQ((c[k] - c[k - 1]) % 2, 0) << k;
        }
    }
    for (const int outside : {0, -1, 41, 32767}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(AlignmentCentres(outside).Count, 0);
    }
}

TEST(FunctionPatternsTest, UnmarkedCellsAreExactlyTheDataModulesOfEveryVersion) {
    for (int version = 1; version <= 40; ++version) {
        SCOPED_TRACE(version);
        const int n = 17 + 4 * version;
        DecodeContext ctx;
        MarkVersion(ctx, version, n);
        const int a = static_cast<int>(Centres(version).size());
        const long long patterns = a == 0 ? 0 : a * a - 3;
        // Patterns centred on row 6 or column 6 give their five cells there to the timing.
        const long long onTimingLines = a < 3 ? 0 : 2 * (a - 2);

        long long data = 0;
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < n; ++r) {
                const std::int16_t v = ctx.ModuleMatrix(c, r);
                if (v >= 0) {
                    ++data;
                    ASSERT_EQ(v, Sampled(c, r)) << "data module " << c << "," << r << " changed";
                }
            }
        }
        EXPECT_EQ(data, 8 * kTotalCodewords[version - 1] + RemainderBits(version));
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, FinderMarker), 192);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, TimingMarker), 2 * n - 1);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, AlignmentMarker), 25 * patterns - 5 * onTimingLines);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, VersionMarker), version >= 7 ? 36 : 0);
        for (int k = 0; k < n; ++k) {
            ASSERT_EQ(ctx.ModuleMatrix(k, 6), TimingMarker) << k;
            ASSERT_EQ(ctx.ModuleMatrix(6, k), TimingMarker) << k;
        }
        EXPECT_EQ(ctx.ModuleMatrix(8, n - 8), FinderMarker) << "dark module";
        const std::vector<int> centres = Centres(version);
        for (const int ci : centres) {
            for (const int cj : centres) {
                if ((ci == 6 && cj == 6) || (ci == 6 && cj == n - 7) || (ci == n - 7 && cj == 6)) {
                    continue;
                }
                const std::int16_t expected = ci == 6 || cj == 6 ? TimingMarker : AlignmentMarker;
                EXPECT_EQ(ctx.ModuleMatrix(ci, cj), expected) << "centre " << ci << "," << cj;
                EXPECT_EQ(ctx.ModuleMatrix(ci + 2, cj + 2), AlignmentMarker);
                EXPECT_EQ(ctx.ModuleMatrix(ci - 2, cj - 2), AlignmentMarker);
            }
        }
    }
}

TEST(FunctionPatternsTest, Version1HasNoAlignmentOrVersionCells) {
    DecodeContext ctx;
    MarkVersion(ctx, 1, 21);
    EXPECT_EQ(CountCells(ctx.ModuleMatrix, AlignmentMarker), 0);
    EXPECT_EQ(CountCells(ctx.ModuleMatrix, VersionMarker), 0);
    EXPECT_EQ(CountCells(ctx.ModuleMatrix, TimingMarker), 41);
    // The corner areas are 9 × 9, 9 × 8 and 8 × 9 modules.
    for (int c = 0; c < 21; ++c) {
        for (int r = 0; r < 21; ++r) {
            const bool corner = (c <= 8 && r <= 8) || (c <= 8 && r >= 13) || (c >= 13 && r <= 8);
            if (c == 6 || r == 6) continue;
            EXPECT_EQ(ctx.ModuleMatrix(c, r) == FinderMarker, corner) << c << "," << r;
        }
    }
}

TEST(FunctionPatternsTest, Version2HasOneAlignmentPatternAt18) {
    DecodeContext ctx;
    MarkVersion(ctx, 2, 25);
    for (int c = 0; c < 25; ++c) {
        for (int r = 0; r < 25; ++r) {
            const bool inPattern = c >= 16 && c <= 20 && r >= 16 && r <= 20;
            EXPECT_EQ(ctx.ModuleMatrix(c, r) == AlignmentMarker, inPattern) << c << "," << r;
        }
    }
}

TEST(FunctionPatternsTest, Version7PatternsAndVersionAreas) {
    DecodeContext ctx;
    MarkVersion(ctx, 7, 45);
    for (int k = 20; k <= 24; ++k) {
        EXPECT_EQ(ctx.ModuleMatrix(6, k), TimingMarker);
        EXPECT_EQ(ctx.ModuleMatrix(k, 6), TimingMarker);
        EXPECT_EQ(ctx.ModuleMatrix(5, k), AlignmentMarker);  // pattern centred at (6, 22)
        EXPECT_EQ(ctx.ModuleMatrix(k, 5), AlignmentMarker);  // pattern centred at (22, 6)
    }
    for (const auto& [c, r] : {std::pair{22, 22}, std::pair{22, 38}, std::pair{38, 22},
                               std::pair{38, 38}, std::pair{36, 40}, std::pair{40, 36}}) {
        EXPECT_EQ(ctx.ModuleMatrix(c, r), AlignmentMarker) << c << "," << r;
    }
    for (int x = 34; x <= 36; ++x) {
        for (int y = 0; y <= 5; ++y) {
            EXPECT_EQ(ctx.ModuleMatrix(x, y), VersionMarker) << x << "," << y;
            EXPECT_EQ(ctx.ModuleMatrix(y, x), VersionMarker) << y << "," << x;
        }
    }
    // No pattern beside the finders: the cells a pattern at (6, 38) or (38, 6) would take
    // outside the corner areas, the timing lines and the version areas stay data.
    for (const auto& [c, r] :
         {std::pair{7, 36}, std::pair{8, 36}, std::pair{36, 7}, std::pair{36, 8}}) {
        EXPECT_GE(ctx.ModuleMatrix(c, r), 0) << c << "," << r;
    }
    EXPECT_EQ(CountCells(ctx.ModuleMatrix, AlignmentMarker), 6 * 25 - 2 * 5);
}

TEST(FunctionPatternsTest, Version6HasNoVersionInformation) {
    DecodeContext ctx;
    MarkVersion(ctx, 6, 41);
    EXPECT_EQ(CountCells(ctx.ModuleMatrix, VersionMarker), 0);
    EXPECT_GE(ctx.ModuleMatrix(30, 0), 0);
}

TEST(FunctionPatternsTest, VersionsOutsideTheRangeGetCornersAndTimingOnly) {
    struct Case {
        int Version, Size;
        long long Data;
    };
    // 17 modules: corners of 81 + 72 + 72 cells leave 8 × 8 data modules. On 13 and 9 the
    // corner areas overlap.
    for (const Case c : {Case{0, 17, 64}, Case{-1, 13, 16}, Case{-2, 9, 0}}) {
        SCOPED_TRACE(c.Version);
        DecodeContext ctx;
        ASSERT_NO_THROW(MarkVersion(ctx, c.Version, c.Size));
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, AlignmentMarker), 0);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, VersionMarker), 0);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, TimingMarker), 2 * c.Size - 1);
        EXPECT_EQ(CountCells(ctx.ModuleMatrix, 0) + CountCells(ctx.ModuleMatrix, 1), c.Data);
    }
}

}  // namespace
}  // namespace velmira::decoder

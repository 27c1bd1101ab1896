#include "decoder/decode/CodewordReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/designed/BitmapReader.h"
#include "decoder/geometry/BlockLayout.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/FunctionPatterns.h"
#include "decoder/locate/ModuleSampler.h"
#include "decoder/locate/SymbolLocator.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::IdentityLayout;
using testing::StandardMask;

// A marked grid of `version` whose data modules all read as 0 once mask `mask` is removed.
void UnmaskedZeroGrid(DecodeContext& ctx, int version, int mask) {
    const int n = 17 + 4 * version;
    ctx.SymbolSize = n;
    ctx.ModuleMatrix.Reset(n, n);
    MarkFunctionPatterns(ctx, version);
    ctx.MaskPattern = mask;
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r) {
            if (ctx.ModuleMatrix(c, r) >= 0) {
                ctx.ModuleMatrix(c, r) = StandardMask(mask, r, c) ? 1 : 0;
            }
        }
    }
}

void Flip(DecodeContext& ctx, int c, int r) {
    ctx.ModuleMatrix(c, r) = static_cast<std::int16_t>(1 - ctx.ModuleMatrix(c, r));
}

std::vector<int> Codewords(const DecodeContext& ctx) {
    std::vector<int> out;
    for (const Int16 v : ctx.DataCodewords.Elements())
        out.push_back(v.Value());
    return out;
}

TEST(CodewordReaderTest, TheFirstCodewordOfVersion1StartsInTheBottomRightCorner) {
    // Bit 7 first: right cell then left cell of each row, upward from row 20.
    constexpr std::array<std::array<int, 2>, 8> cells{
        {{20, 20}, {19, 20}, {20, 19}, {19, 19}, {20, 18}, {19, 18}, {20, 17}, {19, 17}}};
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 1, 3);
    BuildBlockLayout(ctx, 1, "L");
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        Flip(ctx, cells[k][0], cells[k][1]);
        ReadCodewords(ctx);
        std::vector<int> expected(19, 0);
        expected[0] = 0x80 >> k;
        EXPECT_EQ(Codewords(ctx), expected);
        Flip(ctx, cells[k][0], cells[k][1]);
    }
}

TEST(CodewordReaderTest, Version1LevelLStopsAfterThe152ndDataModule) {
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 1, 0);
    BuildBlockLayout(ctx, 1, "L");
    // The 152nd data module is (9, 8), in columns 10 and 9 going down; the walk stops at
    // the next cell, (10, 9), the first module of the error correction codewords.
    Flip(ctx, 9, 8);
    ReadCodewords(ctx);
    EXPECT_EQ(ctx.CodewordsRead.Value(), 19);
    EXPECT_EQ(ctx.DataCodewords[18].Value(), 1);
    EXPECT_EQ(ctx.WalkColumn.Value(), 10);
    EXPECT_EQ(ctx.WalkRow.Value(), 9);
}

TEST(CodewordReaderTest, CodewordsGoToTheirStreamPositions) {
    // Version 3-Q has two blocks of 17: the second codeword read is the first of block 1.
    // It fills rows 24 to 21 of columns 28 and 27.
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 3, 5);
    BuildBlockLayout(ctx, 3, "Q");
    const int value = 0xA5;
    for (int k = 0; k < 8; ++k) {
        if ((value >> (7 - k)) & 1) Flip(ctx, 28 - k % 2, 24 - k / 2);
    }
    Flip(ctx, 27, 25);  // the last bit of the first codeword read
    ReadCodewords(ctx);
    std::vector<int> expected(34, 0);
    expected[17] = value;
    expected[0] = 1;
    EXPECT_EQ(Codewords(ctx), expected);
}

TEST(CodewordReaderTest, RemovesTheMaskOfMaskPattern) {
    // Every data module dark under mask 1 (even rows inverted): the codewords of columns 20
    // and 19 cover four rows each, starting at an even row, so each reads 00110011.
    DecodeContext ctx;
    const int n = 21;
    ctx.SymbolSize = n;
    ctx.ModuleMatrix.Reset(n, n, 1);
    MarkFunctionPatterns(ctx, 1);
    ctx.MaskPattern = 1;
    BuildBlockLayout(ctx, 1, "M");
    ReadCodewords(ctx);
    EXPECT_EQ(ctx.DataCodewords[0].Value(), 0x33);
    EXPECT_EQ(ctx.DataCodewords[1].Value(), 0x33);
    EXPECT_EQ(ctx.DataCodewords[2].Value(), 0x33);  // rows 12 to 9: row 10 gives 0, row 11 1
}

TEST(CodewordReaderTest, ColumnSixIsNeverRead) {
    // All 26 codewords of version 1, so the walk crosses every column pair. Unmarked values
    // in column 6 would shift every later bit if the walk stepped on them.
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 1, 2);
    for (int c = 0; c < 21; ++c) {
        for (int r = 0; r < 21; ++r) {
            if (ctx.ModuleMatrix(c, r) >= 0 && (c * 7 + r * 11) % 5 < 2) Flip(ctx, c, r);
        }
    }
    IdentityLayout(ctx, 26);
    ReadCodewords(ctx);
    const std::vector<int> marked = Codewords(ctx);
    for (int r = 0; r < 21; ++r)
        ctx.ModuleMatrix(6, r) = static_cast<std::int16_t>(r % 2);
    ReadCodewords(ctx);
    EXPECT_EQ(Codewords(ctx), marked);
    EXPECT_EQ(ctx.CodewordsRead.Value(), 26);
}

TEST(CodewordReaderTest, ACountBeyondTheDataModulesEndsInAnError) {
    // Version 1 has 208 data modules; 27 codewords would need 216.
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 1, 0);
    IdentityLayout(ctx, 27);
    EXPECT_THROW(ReadCodewords(ctx), DecodeError);
}

TEST(CodewordReaderTest, ASecondReadGivesTheSameCodewordsWhateverTheWalkStateWas) {
    DecodeContext ctx;
    UnmaskedZeroGrid(ctx, 2, 6);
    for (int c = 0; c < 25; ++c) {
        for (int r = 0; r < 25; ++r) {
            if (ctx.ModuleMatrix(c, r) >= 0 && (c + 2 * r) % 3 == 0) Flip(ctx, c, r);
        }
    }
    BuildBlockLayout(ctx, 2, "L");
    ReadCodewords(ctx);
    const std::vector<int> first = Codewords(ctx);
    ctx.WalkColumn = 3;
    ctx.WalkRow = 0;
    ctx.WalkDirection = 1;
    ctx.WalkSide = 1;
    ctx.CodewordsRead = 5;
    ReadCodewords(ctx);
    EXPECT_EQ(Codewords(ctx), first);
}

TEST(CodewordReaderTest, ReadsTheDataCodewordsOfLibqrencodeSymbols) {
    struct Case {
        int Version;
        char Level;
        int Bytes, DataCodewords, Pitch;
    };
    const Case cases[] = {
        {1, 'L', 10, 19, 3}, {3, 'Q', 20, 34, 2},    {5, 'Q', 40, 62, 2},
        {7, 'H', 50, 66, 2}, {20, 'M', 400, 669, 2}, {40, 'H', 1000, 1276, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + "-" + c.Level);
        std::string bytes;
        for (int k = 0; k < c.Bytes; ++k)
            bytes.push_back(static_cast<char>((k * 37 + 11) % 256));
        const auto symbol = testing::EncodeSegments({{QR_MODE_8, bytes}}, c.Version, c.Level);
        ASSERT_TRUE(symbol.has_value());
        DecodeContext ctx;
        ReadBitmapBytes(ctx, testing::DrawSymbol(*symbol, testing::Framed(c.Pitch, 4)));
        const LocateOutcome out = LocateSymbol(ctx);
        ASSERT_FALSE(out.Rejection.has_value());
        SampleModules(ctx, out.Box);
        ReadFormatInformation(ctx);
        ASSERT_EQ(ctx.EcLevel, std::string(1, c.Level));
        MarkFunctionPatterns(ctx, ctx.Version);
        BuildBlockLayout(ctx, ctx.Version, ctx.EcLevel);
        ReadCodewords(ctx);
        EXPECT_EQ(Codewords(ctx), testing::ByteModeCodewords(bytes, c.Version, c.DataCodewords));
    }
}

}  // namespace
}  // namespace velmira::decoder

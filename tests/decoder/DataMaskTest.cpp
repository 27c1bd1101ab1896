#include "decoder/geometry/DataMask.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::StandardMask;

int Mask(DecodeContext& ctx, int pattern, int column, int row) {
    ctx.MaskPattern = pattern;
    return MaskCondition(ctx, column, row).Value();
}

TEST(DataMaskTest, AgreesWithTheStandardOverTheLargestSymbol) {
    DecodeContext ctx;
    for (int pattern = 0; pattern < 8; ++pattern) {
        ctx.MaskPattern = pattern;
        for (int column = 0; column < 177; ++column) {
            for (int row = 0; row < 177; ++row) {
                ASSERT_EQ(MaskCondition(ctx, column, row).Value(),
                          StandardMask(pattern, row, column) ? 1 : 0)
                    << "pattern " << pattern << " at column " << column << ", row " << row;
            }
        }
    }
}

// The table is a constant expression: a plan of the mask bits can be made at compile time.
static_assert(MaskInverts(0, 0, 0) && !MaskInverts(0, 0, 1) && MaskInverts(1, 0, 1));

TEST(DataMaskTest, OneFunctionOfPatternRowAndColumnGivesTheStandardsTable) {
    for (int pattern = 0; pattern < 8; ++pattern) {
        for (int i = 0; i < 177; ++i) {
            for (int j = 0; j < 177; ++j) {
                ASSERT_EQ(MaskInverts(pattern, i, j), StandardMask(pattern, i, j))
                    << "pattern " << pattern << " at row " << i << ", column " << j;
            }
        }
    }
    // Row first: pattern 1 inverts even rows, pattern 2 every third column.
    EXPECT_TRUE(MaskInverts(1, 0, 1));
    EXPECT_FALSE(MaskInverts(1, 1, 0));
    EXPECT_TRUE(MaskInverts(2, 1, 3));
    EXPECT_FALSE(MaskInverts(2, 3, 1));
    for (const int pattern : {-1, 8, 100}) {
        EXPECT_FALSE(MaskInverts(pattern, 0, 0)) << pattern;
        DecodeContext ctx;
        ctx.MaskPattern = pattern;
        EXPECT_EQ(MaskCondition(ctx, 0, 0).Value(), 0) << pattern;
    }
}

TEST(DataMaskTest, CornerCasesOfTheEightPatterns) {
    DecodeContext ctx;
    for (int pattern = 0; pattern < 8; ++pattern) {
        SCOPED_TRACE(pattern);
        EXPECT_EQ(Mask(ctx, pattern, 0, 0), 1);
        const bool setAtOneOne = pattern == 0 || pattern == 4 || pattern == 6;
        EXPECT_EQ(Mask(ctx, pattern, 1, 1), setAtOneOne ? 1 : 0);
    }
    struct Case {
        int Pattern, Column, Row, Expected;
    };
    // Column first: patterns that treat rows and columns differently tell the order.
    const Case cases[] = {
        {1, 1, 0, 1}, {1, 0, 1, 0}, {2, 3, 1, 1}, {2, 1, 3, 0},
        {4, 3, 2, 1}, {4, 2, 3, 0}, {4, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Pattern) + " at " + std::to_string(c.Column) + "," +
                     std::to_string(c.Row));
        EXPECT_EQ(Mask(ctx, c.Pattern, c.Column, c.Row), c.Expected);
    }
    for (const int pattern : {5, 6}) {
        for (int k = 0; k < 177; ++k) {
            EXPECT_EQ(Mask(ctx, pattern, k, 0), 1) << pattern << " row 0, column " << k;
            EXPECT_EQ(Mask(ctx, pattern, 0, k), 1) << pattern << " column 0, row " << k;
        }
    }
}

}  // namespace
}  // namespace velmira::decoder

#include "decoder/DataMask.h"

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

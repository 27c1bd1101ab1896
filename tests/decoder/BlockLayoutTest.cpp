/*
 * Checks the order in which data codewords are spread over the error correction blocks, for all 40
 * versions and 4 levels. BuildBlockLayout fills DataCodewordCount, DataCodewordOrder and
 * DataCodewords of a DecodeContext; the order gives, for each position in the interleaved stream,
 * the index in the block-by-block sequence. One test checks general properties against the
 * standard's counts, the others fix exact orders, reuse of a context and the refusal of unknown
 * versions or levels.
 */
#include "decoder/geometry/BlockLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "decoder/geometry/BlockTable.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/StandardTables.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

// The position of a level here is also its column in testing::kDataCodewords, so the two orders
// must stay the same.
constexpr const char* kLevels[4] = {"L", "M", "Q", "H"};

std::vector<int> Order(const DecodeContext& ctx) {
    std::vector<int> out;
    for (const Int16 v : ctx.DataCodewordOrder.Elements())
        out.push_back(v.Value());
    return out;
}

TEST(BlockLayoutTest, EveryVersionAndLevelGivesTheStandardCountAndAPermutation) {
    for (int version = 1; version <= 40; ++version) {
        for (int l = 0; l < 4; ++l) {
            SCOPED_TRACE(std::to_string(version) + "-" + kLevels[l]);
            const int d = testing::kDataCodewords[version - 1][l];
            DecodeContext ctx;
            BuildBlockLayout(ctx, version, kLevels[l]);
            ASSERT_EQ(ctx.DataCodewordCount.Value(), d);
            ASSERT_EQ(ctx.DataCodewordOrder.Size(), d);
            ASSERT_EQ(ctx.DataCodewords.Size(), d);
            // Sorted, the order must read 0, 1, … d - 1, which rules out duplicates, gaps and
            // indices out of range at once.
            std::vector<int> order = Order(ctx);
            std::sort(order.begin(), order.end());
            for (int s = 0; s < d; ++s)
                ASSERT_EQ(order[s], s);
            for (const Int16 v : ctx.DataCodewords.Elements())
                ASSERT_EQ(v.Value(), 0);

            const auto blocks = FindBlockCharacteristics(version, kLevels[l]);
            ASSERT_TRUE(blocks.has_value());
            EXPECT_GE(blocks->B1.Value(), 1);
            // Blocks of the second group hold one codeword more than those of the first. For 5-Q
            // this gives 2 × 15 + 2 × 16 = 62; with B2 = 0 the second product vanishes.
            const int k2 = blocks->B2.Value() > 0 ? blocks->K1.Value() + 1 : blocks->K1.Value();
            EXPECT_EQ(blocks->B1.Value() * blocks->K1.Value() + blocks->B2.Value() * k2, d);
        }
    }
}

TEST(BlockLayoutTest, InterleavesTheBlocksOfTheStandardsExamples) {
    DecodeContext ctx;
    BuildBlockLayout(ctx, 1, "L");
    std::vector<int> identity(19);
    for (int s = 0; s < 19; ++s)
        identity[s] = s;
    EXPECT_EQ(Order(ctx), identity);

    BuildBlockLayout(ctx, 3, "Q");  // 2 blocks of 17
    // Even positions take from the block at 0, odd ones from the block at 17: s = 0, 1, 2, 3 gives
    // 0, 17, 1, 18.
    std::vector<int> twoBlocks(34);
    for (int s = 0; s < 34; ++s)
        twoBlocks[s] = 17 * (s % 2) + s / 2;
    EXPECT_EQ(Order(ctx), twoBlocks);

    BuildBlockLayout(ctx, 5, "Q");  // 2 × 15 and 2 × 16: blocks at 0, 15, 30, 46
    std::vector<int> fiveQ = Order(ctx);
    ASSERT_EQ(fiveQ.size(), 62U);
    EXPECT_EQ(std::vector<int>(fiveQ.begin(), fiveQ.begin() + 9),
              (std::vector<int>{0, 15, 30, 46, 1, 16, 31, 47, 2}));
    // After 15 rounds the short blocks are used up, so the last two positions come from the long
    // ones alone: 30 + 15 = 45 and 46 + 15 = 61.
    EXPECT_EQ(std::vector<int>(fiveQ.end() - 6, fiveQ.end()),
              (std::vector<int>{14, 29, 44, 60, 45, 61}));

    BuildBlockLayout(ctx, 7, "H");  // 4 × 13 and 1 × 14
    std::vector<int> sevenH = Order(ctx);
    ASSERT_EQ(sevenH.size(), 66U);
    // The long block starts at 4 × 13 = 52. Its 13th codeword, 64, closes the last full round and
    // its 14th, 65, follows alone.
    EXPECT_EQ(std::vector<int>(sevenH.end() - 6, sevenH.end()),
              (std::vector<int>{12, 25, 38, 51, 64, 65}));
    EXPECT_EQ(std::vector<int>(sevenH.begin(), sevenH.begin() + 6),
              (std::vector<int>{0, 13, 26, 39, 52, 1}));
}

TEST(BlockLayoutTest, ASecondLayoutReplacesTheFirstWhole) {
    DecodeContext ctx;
    BuildBlockLayout(ctx, 40, "L");
    // Index 5 exists in both layouts, so the mark would survive if the second build only shrank
    // the array.
    ctx.DataCodewords[5] = 77;
    BuildBlockLayout(ctx, 1, "H");
    EXPECT_EQ(ctx.DataCodewordCount.Value(), 9);
    EXPECT_EQ(ctx.DataCodewordOrder.Size(), 9);
    EXPECT_EQ(ctx.DataCodewords.Size(), 9);
    EXPECT_EQ(ctx.DataCodewords[5].Value(), 0);
    EXPECT_EQ(Order(ctx), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BlockLayoutTest, NoLayoutOutsideTheTable) {
    struct Case {
        int Version;
        const char* Level;
    };
    // Levels must match exactly: lower case, an empty string and a string that merely begins with
    // a valid letter are all refused.
    const Case cases[] = {{0, "L"}, {-2, "M"}, {41, "Q"}, {1, "X"}, {1, "l"}, {1, ""}, {1, "LM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + "-" + c.Level);
        DecodeContext ctx;
        // A valid layout is built first, so the refusal must not depend on the context being
        // empty.
        BuildBlockLayout(ctx, 2, "M");
        EXPECT_EQ(KindOf([&] { BuildBlockLayout(ctx, c.Version, c.Level); }),
                  DecodeErrorKind::NoLayout);
        EXPECT_FALSE(FindBlockCharacteristics(c.Version, c.Level).has_value());
    }
}

}  // namespace
}  // namespace velmira::decoder

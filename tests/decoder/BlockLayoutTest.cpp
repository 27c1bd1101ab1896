#include "decoder/BlockLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "decoder/BlockTable.h"
#include "tests/decoder/DecoderTestSupport.h"

namespace velmira {
namespace {

using testing::KindOf;

constexpr const char* kLevels[4] = {"L", "M", "Q", "H"};

// Data codewords of each version and level (L, M, Q, H), ISO/IEC 18004 Table 7.
constexpr std::array<std::array<int, 4>, 40> kDataCodewords{{
    {19, 16, 13, 9},          {34, 28, 22, 16},         {55, 44, 34, 26},
    {80, 64, 48, 36},         {108, 86, 62, 46},        {136, 108, 76, 60},
    {156, 124, 88, 66},       {194, 154, 110, 86},      {232, 182, 132, 100},
    {274, 216, 154, 122},     {324, 254, 180, 140},     {370, 290, 206, 158},
    {428, 334, 244, 180},     {461, 365, 261, 197},     {523, 415, 295, 223},
    {589, 453, 325, 253},     {647, 507, 367, 283},     {721, 563, 397, 313},
    {795, 627, 445, 341},     {861, 669, 485, 385},     {932, 714, 512, 406},
    {1006, 782, 568, 442},    {1094, 860, 614, 464},    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},   {1370, 1062, 754, 596},   {1468, 1128, 808, 628},
    {1531, 1193, 871, 661},   {1631, 1267, 911, 701},   {1735, 1373, 985, 745},
    {1843, 1455, 1033, 793},  {1955, 1541, 1115, 845},  {2071, 1631, 1171, 901},
    {2191, 1725, 1231, 961},  {2306, 1812, 1286, 986},  {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096}, {2702, 2102, 1502, 1142}, {2812, 2216, 1582, 1222},
    {2956, 2334, 1666, 1276},
}};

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
            const int d = kDataCodewords[version - 1][l];
            DecodeContext ctx;
            BuildBlockLayout(ctx, version, kLevels[l]);
            ASSERT_EQ(ctx.DataCodewordCount.Value(), d);
            ASSERT_EQ(ctx.DataCodewordOrder.Size(), d);
            ASSERT_EQ(ctx.DataCodewords.Size(), d);
            std::vector<int> order = Order(ctx);
            std::sort(order.begin(), order.end());
            for (int s = 0; s < d; ++s)
                ASSERT_EQ(order[s], s);
            for (const Int16 v : ctx.DataCodewords.Elements())
                ASSERT_EQ(v.Value(), 0);

            const auto blocks = FindBlockCharacteristics(version, kLevels[l]);
            ASSERT_TRUE(blocks.has_value());
            EXPECT_GE(blocks->B1.Value(), 1);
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
    std::vector<int> twoBlocks(34);
    for (int s = 0; s < 34; ++s)
        twoBlocks[s] = 17 * (s % 2) + s / 2;
    EXPECT_EQ(Order(ctx), twoBlocks);

    BuildBlockLayout(ctx, 5, "Q");  // 2 × 15 and 2 × 16: blocks at 0, 15, 30, 46
    std::vector<int> fiveQ = Order(ctx);
    ASSERT_EQ(fiveQ.size(), 62U);
    EXPECT_EQ(std::vector<int>(fiveQ.begin(), fiveQ.begin() + 9),
              (std::vector<int>{0, 15, 30, 46, 1, 16, 31, 47, 2}));
    EXPECT_EQ(std::vector<int>(fiveQ.end() - 6, fiveQ.end()),
              (std::vector<int>{14, 29, 44, 60, 45, 61}));

    BuildBlockLayout(ctx, 7, "H");  // 4 × 13 and 1 × 14
    std::vector<int> sevenH = Order(ctx);
    ASSERT_EQ(sevenH.size(), 66U);
    EXPECT_EQ(std::vector<int>(sevenH.end() - 6, sevenH.end()),
              (std::vector<int>{12, 25, 38, 51, 64, 65}));
    EXPECT_EQ(std::vector<int>(sevenH.begin(), sevenH.begin() + 6),
              (std::vector<int>{0, 13, 26, 39, 52, 1}));
}

TEST(BlockLayoutTest, ASecondLayoutReplacesTheFirstWhole) {
    DecodeContext ctx;
    BuildBlockLayout(ctx, 40, "L");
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
    const Case cases[] = {{0, "L"}, {-2, "M"}, {41, "Q"}, {1, "X"}, {1, "l"}, {1, ""}, {1, "LM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + "-" + c.Level);
        DecodeContext ctx;
        BuildBlockLayout(ctx, 2, "M");
        EXPECT_EQ(KindOf([&] { BuildBlockLayout(ctx, c.Version, c.Level); }),
                  DecodeErrorKind::NoLayout);
        EXPECT_FALSE(FindBlockCharacteristics(c.Version, c.Level).has_value());
    }
}

}  // namespace
}  // namespace velmira

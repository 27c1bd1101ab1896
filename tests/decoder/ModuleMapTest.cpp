#include "decoder/geometry/ModuleMap.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "decoder/ecc/ReedSolomon.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::StandardMask;

std::map<ModuleKind, int> KindCounts(const ModuleMap& map) {
    std::map<ModuleKind, int> counts;
    for (int row = 0; row < map.Size(); ++row) {
        for (int column = 0; column < map.Size(); ++column)
            ++counts[map.Kind(column, row)];
    }
    return counts;
}

TEST(ModuleMapTest, EachKindHasTheModulesOfTable1) {
    // ISO/IEC 18004 Table 1: function pattern modules, format and version information
    // modules (the dark module among them), data modules including the remainder bits.
    struct Case {
        int Version, FunctionPatterns, FormatAndVersion, Data, Remainder;
    };
    const Case cases[] = {
        {1, 202, 31, 208, 0},   {2, 235, 31, 359, 7},   {7, 390, 67, 1568, 0},
        {14, 611, 67, 4651, 3}, {21, 882, 67, 9252, 4}, {40, 1614, 67, 29648, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        const ModuleMap map = ModuleMap::Build(c.Version, "M");
        const int n = 17 + 4 * c.Version;
        ASSERT_EQ(map.Size(), n);
        auto counts = KindCounts(map);
        // 6.3: three finders of 7 × 7, their separators of 15, the timing patterns between
        // the separators; 7.9 and 7.10: two format copies of 15 and two version copies of 18.
        EXPECT_EQ(counts[ModuleKind::Finder], 3 * 49);
        EXPECT_EQ(counts[ModuleKind::Separator], 3 * 15);
        EXPECT_EQ(counts[ModuleKind::Timing], 2 * (n - 16));
        EXPECT_EQ(counts[ModuleKind::Format], 30);
        EXPECT_EQ(counts[ModuleKind::DarkModule], 1);
        EXPECT_EQ(counts[ModuleKind::Version], c.Version >= 7 ? 36 : 0);
        EXPECT_EQ(counts[ModuleKind::Finder] + counts[ModuleKind::Separator] +
                      counts[ModuleKind::Timing] + counts[ModuleKind::Alignment],
                  c.FunctionPatterns);
        EXPECT_EQ(counts[ModuleKind::Format] + counts[ModuleKind::Version] +
                      counts[ModuleKind::DarkModule],
                  c.FormatAndVersion);
        EXPECT_EQ(counts[ModuleKind::Data], c.Data);
        ASSERT_EQ(map.DataCells().size(), static_cast<std::size_t>(c.Data));
        ASSERT_EQ(map.MaskBits().size(), static_cast<std::size_t>(c.Data));
        int remainder = 0;
        for (const std::uint32_t cell : map.DataCells()) {
            const DataModule m = map.DataAt(static_cast<int>(cell) % n, static_cast<int>(cell) / n);
            remainder += m.Codeword < 0 ? 1 : 0;
        }
        EXPECT_EQ(remainder, c.Remainder);
    }
}

TEST(ModuleMapTest, ModulesOnTheBordersOfTheKindsHaveTheirOwnKind) {
    struct Case {
        int Version, Column, Row;
        ModuleKind Kind;
    };
    using K = ModuleKind;
    const Case cases[] = {
        {1, 6, 0, K::Finder},      {1, 6, 6, K::Finder},      {1, 7, 6, K::Separator},
        {1, 7, 7, K::Separator},   {1, 8, 8, K::Format},      {1, 8, 6, K::Timing},
        {1, 6, 8, K::Timing},      {1, 8, 13, K::DarkModule}, {1, 8, 14, K::Format},
        {1, 13, 8, K::Format},     {1, 12, 6, K::Timing},     {1, 9, 9, K::Data},
        {1, 20, 7, K::Separator},  {1, 13, 7, K::Separator},  {2, 16, 16, K::Alignment},
        {2, 20, 20, K::Alignment}, {2, 15, 15, K::Data},      {7, 34, 0, K::Version},
        {7, 36, 5, K::Version},    {7, 5, 36, K::Version},    {7, 37, 0, K::Separator},
        {7, 22, 22, K::Alignment}, {7, 4, 22, K::Alignment},  {7, 6, 22, K::Timing},
        {7, 22, 6, K::Timing},     {7, 8, 4, K::Format},      {7, 33, 0, K::Data},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + ": " + std::to_string(c.Column) + "," +
                     std::to_string(c.Row));
        EXPECT_EQ(ModuleMap::Build(c.Version, "L").Kind(c.Column, c.Row), c.Kind);
    }
}

TEST(ModuleMapTest, TwoGroupsInterleaveAsTheStandardPlacesThem) {
    // Version 5-Q, ISO/IEC 18004 Table 9: 2 blocks of (33, 15) and 2 of (34, 16). The data
    // codewords run across the blocks, the group-2 blocks alone at index 15; then the 18
    // error correction codewords of each block, across the blocks.
    const ModuleMap map = ModuleMap::Build(5, "Q");
    ASSERT_EQ(map.Codewords(), 134);
    EXPECT_EQ(map.DataCodewords(), 62);
    EXPECT_EQ(map.Blocks(), 4);
    const std::array<std::array<int, 3>, 14> cases{{{0, 0, 0},
                                                    {1, 1, 0},
                                                    {3, 3, 0},
                                                    {4, 0, 1},
                                                    {59, 3, 14},
                                                    {60, 2, 15},
                                                    {61, 3, 15},
                                                    {62, 0, 15},
                                                    {63, 1, 15},
                                                    {64, 2, 16},
                                                    {65, 3, 16},
                                                    {66, 0, 16},
                                                    {128, 2, 32},
                                                    {133, 3, 33}}};
    for (const auto& [codeword, block, index] : cases) {
        SCOPED_TRACE(codeword);
        EXPECT_EQ(map.PlaceOf(codeword).Block, block);
        EXPECT_EQ(map.PlaceOf(codeword).Index, index);
    }
}

TEST(ModuleMapTest, BitsFollowThePlacementWalk) {
    struct Case {
        int Version;
        const char* Level;
        int Column, Row;
        DataModule Module;
    };
    const Case cases[] = {
        // The walk starts in the bottom-right corner, the most significant bit first, right
        // cell then left cell.
        {5, "Q", 36, 36, {0, 0, 0, 7}},
        {5, "Q", 35, 36, {0, 0, 0, 6}},
        {5, "Q", 35, 35, {0, 0, 0, 4}},
        {5, "Q", 35, 33, {0, 0, 0, 0}},
        {5, "Q", 36, 32, {1, 1, 0, 7}},
        // Version 1-L: the 152nd data module, (9, 8), ends the 19 data codewords; (10, 9)
        // begins the error correction.
        {1, "L", 9, 8, {18, 0, 18, 0}},
        {1, "L", 10, 9, {19, 0, 19, 7}},
        {1, "L", 0, 0, {-1, -1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + c.Level + ": " + std::to_string(c.Column) + "," +
                     std::to_string(c.Row));
        const DataModule m = ModuleMap::Build(c.Version, c.Level).DataAt(c.Column, c.Row);
        EXPECT_EQ(m.Codeword, c.Module.Codeword);
        EXPECT_EQ(m.Block, c.Module.Block);
        EXPECT_EQ(m.Index, c.Module.Index);
        EXPECT_EQ(m.Bit, c.Module.Bit);
    }
}

TEST(ModuleMapTest, TheModulesOfLibqrencodeSymbolsReadBackAsTheirCodewords) {
    struct Case {
        int Version;
        char Level;
        int Bytes, DataCodewords;
    };
    const Case cases[] = {
        {1, 'L', 10, 19}, {5, 'Q', 40, 62}, {7, 'H', 50, 66}, {40, 'H', 1000, 1276}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + "-" + c.Level);
        std::string bytes;
        for (int k = 0; k < c.Bytes; ++k)
            bytes.push_back(static_cast<char>((k * 53 + 7) % 256));
        const auto symbol = testing::EncodeSegments({{QR_MODE_8, bytes}}, c.Version, c.Level);
        ASSERT_TRUE(symbol.has_value());
        const ModuleMap map = ModuleMap::Build(c.Version, std::string(1, c.Level));
        const int n = map.Size();
        ASSERT_EQ(n, symbol->Width);

        // Every data module into its block, at its index and bit, the mask removed.
        std::vector<std::vector<std::uint8_t>> blocks(static_cast<std::size_t>(map.Blocks()));
        for (int r = 0; r < map.Codewords(); ++r) {
            auto& block = blocks[static_cast<std::size_t>(map.PlaceOf(r).Block)];
            block.resize(std::max<std::size_t>(block.size(),
                                               static_cast<std::size_t>(map.PlaceOf(r).Index) + 1));
        }
        for (int row = 0; row < n; ++row) {
            for (int column = 0; column < n; ++column) {
                const DataModule m = map.DataAt(column, row);
                if (m.Codeword < 0) continue;
                const bool bit =
                    symbol->IsDark(column, row) != StandardMask(symbol->FormatMask, row, column);
                if (bit)
                    blocks[static_cast<std::size_t>(m.Block)][static_cast<std::size_t>(m.Index)] |=
                        static_cast<std::uint8_t>(1 << m.Bit);
            }
        }

        // The data codewords, block after block, are those of the segment (7.4), and each
        // block with its error correction codewords is a Reed-Solomon codeword.
        const int ec = (map.Codewords() - map.DataCodewords()) / map.Blocks();
        const CodewordCheck check(ec);
        std::vector<int> data;
        for (const auto& block : blocks) {
            const std::span<const std::uint8_t> whole(block);
            const std::size_t k = block.size() - static_cast<std::size_t>(ec);
            data.insert(data.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(k));
            EXPECT_TRUE(check.IsCodeword(whole.first(k), whole.last(static_cast<std::size_t>(ec))));
        }
        EXPECT_EQ(data, testing::ByteModeCodewords(bytes, c.Version, c.DataCodewords));

        // The walk-order cells give the same codewords in reading order.
        const auto cells = map.DataCells();
        for (int r = 0; r < map.Codewords(); ++r) {
            unsigned codeword = 0;
            for (std::size_t b = 8 * static_cast<std::size_t>(r);
                 b < 8 * static_cast<std::size_t>(r) + 8; ++b) {
                const int column = static_cast<int>(cells[b]) % n;
                const int row = static_cast<int>(cells[b]) / n;
                const bool mask = (map.MaskBits()[b] >> symbol->FormatMask) & 1;
                codeword = codeword << 1 | (symbol->IsDark(column, row) != mask ? 1U : 0U);
            }
            const CodewordPlace p = map.PlaceOf(r);
            ASSERT_EQ(codeword,
                      blocks[static_cast<std::size_t>(p.Block)][static_cast<std::size_t>(p.Index)])
                << r;
        }
    }
}

}  // namespace
}  // namespace velmira::decoder

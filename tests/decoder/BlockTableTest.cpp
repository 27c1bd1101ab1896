#include "decoder/geometry/BlockTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/ecc/ReedSolomon.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/StandardTables.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

// The codewords a symbol holds, counted from its modules: everything but the finder patterns
// with their separators, the timing patterns, the alignment patterns, the format information
// with the dark module and, from version 7, the version information; a remainder of fewer
// than 8 modules holds no codeword.
int CodewordsOfModules(int version) {
    const int size = 17 + 4 * version;
    const int alignmentsPerSide = version == 1 ? 0 : version / 7 + 2;
    // The three alignment positions beside the finders are left out; those in row or
    // column 6 lie across a timing pattern for 5 of their 25 modules.
    const int alignments = alignmentsPerSide == 0 ? 0 : alignmentsPerSide * alignmentsPerSide - 3;
    const int onTiming = alignmentsPerSide == 0 ? 0 : 2 * (alignmentsPerSide - 2);
    const int function =
        3 * 64 + 2 * (size - 16) + 25 * alignments - 5 * onTiming + 31 + (version >= 7 ? 36 : 0);
    return (size * size - function) / 8;
}

TEST(BlockTableTest, EveryRowsColumnsAgreeWithItsBlocksAndTheSymbolsModules) {
    const auto table = ErrorCorrectionTable();
    ASSERT_EQ(table.size(), 160U);
    const char levels[] = {'L', 'M', 'Q', 'H'};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const EcTableRow& row = table[i];
        SCOPED_TRACE(std::to_string(row.Version) + "-" + row.Level);
        ASSERT_EQ(row.Version, static_cast<int>(i / 4) + 1);
        ASSERT_EQ(row.Level, levels[i % 4]);
        EXPECT_EQ(row.TotalCodewords, CodewordsOfModules(row.Version));
        EXPECT_EQ(row.TotalCodewords - row.EcCodewords,
                  testing::kDataCodewords[row.Version - 1][i % 4]);
        const BlockCode& first = row.First.Code;
        EXPECT_EQ(row.First.Count * first.C + row.Second.Count * (first.C + 1), row.TotalCodewords);
        EXPECT_EQ((row.First.Count + row.Second.Count) * (first.C - first.K), row.EcCodewords);
        EXPECT_EQ(first.R, (first.C - first.K - row.P) / 2);
        if (row.Second.Count > 0) {
            // The longer blocks hold one data codeword more and correct as many.
            EXPECT_EQ(row.Second.Code.C, first.C + 1);
            EXPECT_EQ(row.Second.Code.K, first.K + 1);
            EXPECT_EQ(row.Second.Code.R, first.R);
        }
        const auto blocks = FindBlockCharacteristics(row.Version, std::string(1, row.Level));
        const auto ec = FindEcCharacteristics(row.Version, std::string(1, row.Level));
        ASSERT_TRUE(blocks.has_value() && ec.has_value());
        EXPECT_EQ(blocks->B1.Value(), row.First.Count);
        EXPECT_EQ(blocks->B2.Value(), row.Second.Count);
        EXPECT_EQ(blocks->K1.Value(), first.K);
        EXPECT_EQ(ec->E, first.C - first.K);
        EXPECT_EQ(ec->P, row.P);
    }
}

TEST(BlockTableTest, PrintsTheStandardsTotalsOfCodewords) {
    // Total codewords as ISO/IEC 18004 Table 1 and Table 9 print them.
    const std::pair<int, int> cases[] = {{1, 26},    {2, 44},    {6, 172},   {7, 196},  {14, 581},
                                         {21, 1156}, {32, 2465}, {35, 2876}, {40, 3706}};
    for (const auto& [version, total] : cases) {
        EXPECT_EQ(ErrorCorrectionTable()[static_cast<std::size_t>(version - 1) * 4].TotalCodewords,
                  total)
            << version;
        EXPECT_EQ(CodewordsOfModules(version), total) << version;
    }
}

TEST(BlockTableTest, LibqrencodeSymbolsOfEveryVersionAndLevelSplitIntoCodewordBlocks) {
    // The blocks the table and the data codeword table give must use up every codeword the
    // symbol's data modules hold, and each must be a codeword of its Reed-Solomon code.
    const char levels[] = {'L', 'M', 'Q', 'H'};
    for (int version = 1; version <= 40; ++version) {
        for (int l = 0; l < 4; ++l) {
            const char level = levels[l];
            SCOPED_TRACE(std::to_string(version) + "-" + level);
            const auto symbol = testing::EncodeString(std::to_string(version), version, level);
            ASSERT_TRUE(symbol.has_value());
            const auto ec = FindEcCharacteristics(version, std::string(1, level));
            ASSERT_TRUE(ec.has_value());
            const std::vector<std::uint8_t> codewords = testing::SymbolCodewords(*symbol);
            const auto blocks = testing::SplitIntoBlocks(codewords, version, level, ec->E);
            std::size_t total = 0;
            for (const auto& block : blocks) {
                total += block.size();
                EXPECT_TRUE(HasZeroSyndromes(block, ec->E));
            }
            EXPECT_EQ(total, codewords.size());
            EXPECT_EQ(total - blocks.size() * static_cast<std::size_t>(ec->E),
                      static_cast<std::size_t>(testing::kDataCodewords[version - 1][l]));
        }
    }
}

TEST(BlockTableTest, LibqrencodeReadsTheAnnexIExampleAlike) {
    // The codewords of ISO/IEC 18004, Annex I, as the symbol walk reads them from
    // libqrencode's symbol of the same text.
    const auto symbol = testing::EncodeString("01234567", 1, 'M');
    ASSERT_TRUE(symbol.has_value());
    const std::vector<std::uint8_t> annexI = {16,  32,  12,  86,  97,  128, 236, 17,  236,
                                              17,  236, 17,  236, 17,  236, 17,  165, 36,
                                              212, 193, 237, 54,  199, 135, 44,  85};
    EXPECT_EQ(testing::SymbolCodewords(*symbol), annexI);
}

TEST(BlockTableTest, BlocksCorrectAsManyCodewordsAsTheStandardSays) {
    // (c, k, r) of a block as ISO/IEC 18004, Table 9 prints it: c - k error correction
    // codewords, r of them correctable; versions 1 to 3 keep some back for misdecode
    // protection.
    struct Case {
        int Version;
        const char* Level;
        int C;
        int K;
        int R;
    };
    const Case cases[] = {
        {1, "L", 26, 19, 2},   {1, "M", 26, 16, 4},  {1, "Q", 26, 13, 6},   {1, "H", 26, 9, 8},
        {2, "L", 44, 34, 4},   {2, "M", 44, 28, 8},  {3, "L", 70, 55, 7},   {3, "Q", 35, 17, 9},
        {5, "Q", 33, 15, 9},   {7, "H", 39, 13, 13}, {21, "M", 68, 42, 13}, {40, "L", 148, 118, 15},
        {40, "H", 45, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Version) + "-" + c.Level);
        const auto ec = FindEcCharacteristics(c.Version, c.Level);
        ASSERT_TRUE(ec.has_value());
        EXPECT_EQ(ec->E, c.C - c.K);
        EXPECT_EQ(ec->CorrectionCapacity(), c.R);
    }
}

TEST(BlockTableTest, NoEntryOutsideTheFortyVersionsAndFourLevels) {
    const std::pair<int, const char*> cases[] = {{0, "L"}, {41, "L"}, {-1, "M"},
                                                 {1, ""},  {1, "X"},  {1, "LM"}};
    for (const auto& [version, level] : cases) {
        EXPECT_FALSE(FindEcCharacteristics(version, level).has_value()) << version << " " << level;
    }
}

}  // namespace
}  // namespace velmira::decoder

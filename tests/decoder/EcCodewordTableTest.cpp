#include "decoder/support/EcCodewordTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/support/ReedSolomon.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/StandardTables.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

TEST(EcCodewordTableTest, LibqrencodeSymbolsOfEveryVersionAndLevelSplitIntoCodewordBlocks) {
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

TEST(EcCodewordTableTest, LibqrencodeReadsTheAnnexIExampleAlike) {
    // The codewords of ISO/IEC 18004, Annex I, as the symbol walk reads them from
    // libqrencode's symbol of the same text.
    const auto symbol = testing::EncodeString("01234567", 1, 'M');
    ASSERT_TRUE(symbol.has_value());
    const std::vector<std::uint8_t> annexI = {16,  32,  12,  86,  97,  128, 236, 17,  236,
                                              17,  236, 17,  236, 17,  236, 17,  165, 36,
                                              212, 193, 237, 54,  199, 135, 44,  85};
    EXPECT_EQ(testing::SymbolCodewords(*symbol), annexI);
}

TEST(EcCodewordTableTest, BlocksCorrectAsManyCodewordsAsTheStandardSays) {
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

TEST(EcCodewordTableTest, NoEntryOutsideTheFortyVersionsAndFourLevels) {
    const std::pair<int, const char*> cases[] = {{0, "L"}, {41, "L"}, {-1, "M"},
                                                 {1, ""},  {1, "X"},  {1, "LM"}};
    for (const auto& [version, level] : cases) {
        EXPECT_FALSE(FindEcCharacteristics(version, level).has_value()) << version << " " << level;
    }
}

}  // namespace
}  // namespace velmira::decoder

/*
 * Checks the format and version tables, the codeword tests and the nearest-codeword searches of
 * the decoder against codewords computed here by polynomial division. The first two tests fix the
 * table contents, by computation and by written-out bit strings, and the later ones take those
 * tables as their reference. Format words are stored masked, so they are XORed with
 * kFormatInformationMask before they reach a codeword function, while version words are used as
 * stored. Membership is tried on every 15-bit and 18-bit word, and correction on every error of
 * one to three bits.
 */
#include "decoder/ecc/BchCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace velmira::decoder {
namespace {

// The leftmost character is the most significant bit, so strings can be written as printed, and
// leading zeros do not change the value.
std::uint32_t FromBits(const char* bits) {
    return static_cast<std::uint32_t>(std::stoul(bits, nullptr, 2));
}

// The BCH codes of ISO/IEC 18004, 7.9.1 and 7.10, built here from their generators to check
// the tables the decoder prints.
constexpr std::uint32_t kFormatGenerator = 0b10100110111;     // (15, 5)
constexpr std::uint32_t kVersionGenerator = 0b1111100100101;  // (18, 6)

// The data bits followed by the remainder of data(x) x^degree divided by generator(x) over
// GF(2).
std::uint32_t BchEncode(std::uint32_t data, std::uint32_t generator) {
    // The degree is one less than the bit width: 10 for the format generator, 12 for the version
    // generator.
    const int degree = std::bit_width(generator) - 1;
    std::uint32_t word = data << degree;
    // Long division from the highest set bit down. Version 7 gives 0x7000; at bit 14 the generator
    // shifted by 2 is 0x7C94, which leaves 0xC94, already below bit 12. Data 0 has width 0, so the
    // loop is skipped and the codeword is 0.
    for (int bit = std::bit_width(word) - 1; bit >= degree; --bit) {
        if (((word >> bit) & 1U) != 0) word ^= generator << (bit - degree);
    }
    // Only the remainder is left in word, below the data bits, so the OR cannot overlap: 0x7000 |
    // 0xC94 = 0x7C94.
    return (data << degree) | word;
}

// Every word within three bits of `word` among its low `bits` bits, with its distance.
std::vector<std::pair<std::uint32_t, int>> WithinThreeBits(std::uint32_t word, int bits) {
    std::vector<std::pair<std::uint32_t, int>> out;
    // Ordering the positions a < b < c yields each error pattern once: 15 + 105 + 455 = 575 words
    // for 15 bits, 987 for 18.
    for (int a = 0; a < bits; ++a) {
        out.emplace_back(word ^ (1U << a), 1);
        for (int b = a + 1; b < bits; ++b) {
            out.emplace_back(word ^ (1U << a) ^ (1U << b), 2);
            for (int c = b + 1; c < bits; ++c)
                out.emplace_back(word ^ (1U << a) ^ (1U << b) ^ (1U << c), 3);
        }
    }
    return out;
}

// The indicators do not follow the L, M, Q, H order of the table rows, so a row index cannot stand
// in for the data bits. Any character other than L, M or Q gives the value of H.
int LevelIndicator(char level) {
    return level == 'L' ? 1 : level == 'M' ? 0 : level == 'Q' ? 3 : 2;
}

TEST(BchCodeTest, TablesC1AndD1AreTheBchCodewordsOfEveryLevelMaskAndVersion) {
    const char levels[] = {'L', 'M', 'Q', 'H'};
    const auto c1 = FormatInformationTable();
    for (std::size_t i = 0; i < c1.size(); ++i) {
        const FormatInformationRow& row = c1[i];
        SCOPED_TRACE(std::string(1, row.Level) + " mask " + std::to_string(row.MaskPattern));
        // Rows run through eight masks per level: row 13 is level 13 / 8 = 1, M, with mask 13 % 8
        // = 5.
        EXPECT_EQ(row.Level, levels[i / 8]);
        EXPECT_EQ(row.MaskPattern, static_cast<int>(i % 8));
        const auto data =
            static_cast<std::uint32_t>(LevelIndicator(row.Level) << 3 | row.MaskPattern);
        // The mask is spelled out here, so this check does not depend on kFormatInformationMask,
        // which the next test compares with the same bits.
        EXPECT_EQ(row.Masked, BchEncode(data, kFormatGenerator) ^ 0b101010000010010U);
    }
    const auto d1 = VersionInformationTable();
    for (std::size_t i = 0; i < d1.size(); ++i) {
        SCOPED_TRACE(d1[i].Version);
        EXPECT_EQ(d1[i].Version, static_cast<int>(i) + 7);
        EXPECT_EQ(d1[i].Bits,
                  BchEncode(static_cast<std::uint32_t>(d1[i].Version), kVersionGenerator));
    }
}

TEST(BchCodeTest, TablesC1AndD1HoldTheStandardsExamples) {
    // Format information of ISO/IEC 18004, 7.9.1 (M, mask 101) and Table C.1's first rows of M
    // and L; version information of 7.10 (version 7) and Table D.1's last row.
    const auto c1 = FormatInformationTable();
    EXPECT_EQ(c1[13].Masked, FromBits("100000011001110"));
    // M with mask 0 has data 0 and codeword 0, so its masked word is the mask itself.
    EXPECT_EQ(c1[8].Masked, FromBits("101010000010010"));
    EXPECT_EQ(c1[0].Masked, FromBits("111011111000100"));
    EXPECT_EQ(kFormatInformationMask, FromBits("101010000010010"));
    const auto d1 = VersionInformationTable();
    EXPECT_EQ(d1[0].Bits, FromBits("000111110010010100"));
    EXPECT_EQ(d1[33].Bits, FromBits("101000110001101001"));
}

TEST(BchCodeTest, TheWordsOfTableC1AreTheOnlyFormatCodewords) {
    std::set<std::uint32_t> table;
    for (const FormatInformationRow& row : FormatInformationTable()) {
        SCOPED_TRACE(std::string(1, row.Level) + " mask " + std::to_string(row.MaskPattern));
        const std::uint32_t unmasked = row.Masked ^ kFormatInformationMask;
        EXPECT_TRUE(IsFormatCodeword(unmasked));
        const BchMatch match = NearestFormatCodeword(unmasked);
        EXPECT_EQ(match.Codeword, unmasked);
        EXPECT_EQ(match.Distance, 0);
        EXPECT_EQ(match.Data,
                  static_cast<std::uint32_t>(LevelIndicator(row.Level) << 3 | row.MaskPattern));
        table.insert(unmasked);
    }
    // Holds only if no two rows share a word, which the comparison below needs to be a full list.
    ASSERT_EQ(table.size(), 32U);
    for (std::uint32_t word = 0; word < (1U << 15); ++word)
        ASSERT_EQ(IsFormatCodeword(word), table.count(word) == 1) << word;
    // The shift binds before the OR. The lowest codeword is 0, so the word tried has bit 15 alone
    // set, just outside the range of the loop above.
    EXPECT_FALSE(IsFormatCodeword(*table.begin() | 1U << 15)) << "a sixteenth bit";
    EXPECT_FALSE(IsFormatCodeword(FormatInformationTable()[0].Masked)) << "a word still masked";
}

// Format codewords differ from one another in at least 7 bits, so a word with up to three wrong
// bits is still nearer to its own codeword than to any other, and is never a codeword itself.
TEST(BchCodeTest, UpToThreeWrongBitsLeadBackToTheFormatCodeword) {
    for (const FormatInformationRow& row : FormatInformationTable()) {
        const std::uint32_t unmasked = row.Masked ^ kFormatInformationMask;
        for (const auto& [word, wrong] : WithinThreeBits(unmasked, 15)) {
            ASSERT_FALSE(IsFormatCodeword(word)) << word;
            const BchMatch match = NearestFormatCodeword(word);
            ASSERT_EQ(match.Codeword, unmasked) << word;
            ASSERT_EQ(match.Distance, wrong) << word;
        }
    }
}

TEST(BchCodeTest, OfFormatCodewordsEquallyNearTheLowestIsGiven) {
    // M mask 0 is the codeword 0 once unmasked; M mask 3 is one of weight 8. Four of the bits
    // of M mask 3 lie 4 bits from each, and no codeword lies nearer.
    const auto c1 = FormatInformationTable();
    const std::uint32_t zero = c1[8].Masked ^ kFormatInformationMask;
    const std::uint32_t weightEight = c1[11].Masked ^ kFormatInformationMask;
    ASSERT_EQ(c1[8].Level, 'M');
    ASSERT_EQ(c1[8].MaskPattern, 0);
    ASSERT_EQ(c1[11].Level, 'M');
    ASSERT_EQ(c1[11].MaskPattern, 3);
    ASSERT_EQ(zero, 0U);
    ASSERT_EQ(std::popcount(weightEight), 8);
    // The codeword of data 3 is 0xF59. Keeping 0x59 leaves four set bits, at distance 4 from 0,
    // and drops the four of 0xF00, at distance 4 from 0xF59.
    const std::uint32_t word = weightEight & 0b000000001011001;
    ASSERT_EQ(std::popcount(word), 4);
    int nearest = 15;
    // Goes over all the rows to show that 4 is the true minimum, so the expected result below
    // rests on the tie and not on a nearer codeword.
    for (const FormatInformationRow& row : c1) {
        const std::uint32_t codeword = row.Masked ^ kFormatInformationMask;
        nearest = std::min(nearest, std::popcount(word ^ codeword));
    }
    ASSERT_EQ(nearest, 4);
    ASSERT_EQ(std::popcount(word ^ weightEight), 4);

    const BchMatch match = NearestFormatCodeword(word);
    EXPECT_EQ(match.Codeword, zero);
    EXPECT_EQ(match.Data, 0U) << "M mask 0";
    EXPECT_EQ(match.Distance, 4);
}

TEST(BchCodeTest, TheWordsOfTableD1AreTheOnlyVersionCodewords) {
    std::set<std::uint32_t> table;
    for (int version = 7; version <= 40; ++version) {
        SCOPED_TRACE(version);
        const std::uint32_t word =
            VersionInformationTable()[static_cast<std::size_t>(version - 7)].Bits;
        EXPECT_TRUE(IsVersionCodeword(word));
        const BchMatch match = NearestVersionCodeword(word);
        EXPECT_EQ(match.Codeword, word);
        EXPECT_EQ(match.Distance, 0);
        EXPECT_EQ(match.Data, static_cast<std::uint32_t>(version));
        table.insert(word);
    }
    ASSERT_EQ(table.size(), 34U);
    // Six data bits could encode 0 to 63, but only versions 7 to 40 count. Words that divide
    // evenly by the generator yet carry another number, such as 0, must therefore be rejected too.
    for (std::uint32_t word = 0; word < (1U << 18); ++word)
        ASSERT_EQ(IsVersionCodeword(word), table.count(word) == 1) << word;
    EXPECT_FALSE(IsVersionCodeword(*table.begin() | 1U << 18)) << "a nineteenth bit";
}

TEST(BchCodeTest, UpToThreeWrongBitsLeadBackToTheVersionCodeword) {
    for (int version = 7; version <= 40; ++version) {
        const std::uint32_t codeword =
            VersionInformationTable()[static_cast<std::size_t>(version - 7)].Bits;
        // Version codewords lie at least 8 bits apart, so three flips cannot reach or come closer
        // to another one.
        for (const auto& [word, wrong] : WithinThreeBits(codeword, 18)) {
            ASSERT_FALSE(IsVersionCodeword(word)) << word;
            const BchMatch match = NearestVersionCodeword(word);
            ASSERT_EQ(match.Codeword, codeword) << word;
            ASSERT_EQ(match.Data, static_cast<std::uint32_t>(version)) << word;
            ASSERT_EQ(match.Distance, wrong) << word;
        }
    }
}

}  // namespace
}  // namespace velmira::decoder

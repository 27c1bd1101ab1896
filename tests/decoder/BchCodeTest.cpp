#include "decoder/support/BchCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace velmira::decoder {
namespace {

std::uint32_t FromBits(const char* bits) {
    return static_cast<std::uint32_t>(std::stoul(bits, nullptr, 2));
}

// ISO/IEC 18004, Annex C, Table C.1: the format information of every level and mask pattern
// as the symbol carries it, after masking.
struct FormatRow {
    char Level;
    int Mask;
    const char* Masked;
};
constexpr FormatRow kTableC1[] = {
    {'L', 0, "111011111000100"}, {'L', 1, "111001011110011"}, {'L', 2, "111110110101010"},
    {'L', 3, "111100010011101"}, {'L', 4, "110011000101111"}, {'L', 5, "110001100011000"},
    {'L', 6, "110110001000001"}, {'L', 7, "110100101110110"}, {'M', 0, "101010000010010"},
    {'M', 1, "101000100100101"}, {'M', 2, "101111001111100"}, {'M', 3, "101101101001011"},
    {'M', 4, "100010111111001"}, {'M', 5, "100000011001110"}, {'M', 6, "100111110010111"},
    {'M', 7, "100101010100000"}, {'Q', 0, "011010101011111"}, {'Q', 1, "011000001101000"},
    {'Q', 2, "011111100110001"}, {'Q', 3, "011101000000110"}, {'Q', 4, "010010010110100"},
    {'Q', 5, "010000110000011"}, {'Q', 6, "010111011011010"}, {'Q', 7, "010101111101101"},
    {'H', 0, "001011010001001"}, {'H', 1, "001001110111110"}, {'H', 2, "001110011100111"},
    {'H', 3, "001100111010000"}, {'H', 4, "000011101100010"}, {'H', 5, "000001001010101"},
    {'H', 6, "000110100001100"}, {'H', 7, "000100000111011"},
};

// ISO/IEC 18004, Annex D, Table D.1: the version information of versions 7 to 40.
constexpr const char* kTableD1[] = {
    "000111110010010100", "001000010110111100", "001001101010011001", "001010010011010011",
    "001011101111110110", "001100011101100010", "001101100001000111", "001110011000001101",
    "001111100100101000", "010000101101111000", "010001010001011101", "010010101000010111",
    "010011010100110010", "010100100110100110", "010101011010000011", "010110100011001001",
    "010111011111101100", "011000111011000100", "011001000111100001", "011010111110101011",
    "011011000010001110", "011100110000011010", "011101001100111111", "011110110101110101",
    "011111001001010000", "100000100111010101", "100001011011110000", "100010100010111010",
    "100011011110011111", "100100101100001011", "100101010000101110", "100110101001100100",
    "100111010101000001", "101000110001101001",
};

// Every word within three bits of `word` among its low `bits` bits, with its distance.
std::vector<std::pair<std::uint32_t, int>> WithinThreeBits(std::uint32_t word, int bits) {
    std::vector<std::pair<std::uint32_t, int>> out;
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

int LevelIndicator(char level) {
    return level == 'L' ? 1 : level == 'M' ? 0 : level == 'Q' ? 3 : 2;
}

TEST(BchCodeTest, TheWordsOfTableC1AreTheOnlyFormatCodewords) {
    std::set<std::uint32_t> table;
    for (const FormatRow& row : kTableC1) {
        SCOPED_TRACE(std::string(1, row.Level) + " mask " + std::to_string(row.Mask));
        const std::uint32_t unmasked = FromBits(row.Masked) ^ kFormatInformationMask;
        EXPECT_TRUE(IsFormatCodeword(unmasked));
        const BchMatch match = NearestFormatCodeword(unmasked);
        EXPECT_EQ(match.Codeword, unmasked);
        EXPECT_EQ(match.Distance, 0);
        EXPECT_EQ(match.Data,
                  static_cast<std::uint32_t>(LevelIndicator(row.Level) << 3 | row.Mask));
        table.insert(unmasked);
    }
    ASSERT_EQ(table.size(), 32U);
    for (std::uint32_t word = 0; word < (1U << 15); ++word)
        ASSERT_EQ(IsFormatCodeword(word), table.count(word) == 1) << word;
    EXPECT_FALSE(IsFormatCodeword(*table.begin() | 1U << 15)) << "a sixteenth bit";
    EXPECT_FALSE(IsFormatCodeword(FromBits(kTableC1[0].Masked))) << "a word still masked";
}

TEST(BchCodeTest, UpToThreeWrongBitsLeadBackToTheFormatCodeword) {
    for (const FormatRow& row : kTableC1) {
        const std::uint32_t unmasked = FromBits(row.Masked) ^ kFormatInformationMask;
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
    const std::uint32_t zero = FromBits(kTableC1[8].Masked) ^ kFormatInformationMask;
    const std::uint32_t weightEight = FromBits(kTableC1[11].Masked) ^ kFormatInformationMask;
    ASSERT_EQ(kTableC1[11].Level, 'M');
    ASSERT_EQ(kTableC1[11].Mask, 3);
    ASSERT_EQ(zero, 0U);
    ASSERT_EQ(std::popcount(weightEight), 8);
    const std::uint32_t word = weightEight & 0b000000001011001;
    ASSERT_EQ(std::popcount(word), 4);
    int nearest = 15;
    for (const FormatRow& row : kTableC1) {
        const std::uint32_t codeword = FromBits(row.Masked) ^ kFormatInformationMask;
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
        const std::uint32_t word = FromBits(kTableD1[version - 7]);
        EXPECT_TRUE(IsVersionCodeword(word));
        const BchMatch match = NearestVersionCodeword(word);
        EXPECT_EQ(match.Codeword, word);
        EXPECT_EQ(match.Distance, 0);
        EXPECT_EQ(match.Data, static_cast<std::uint32_t>(version));
        table.insert(word);
    }
    ASSERT_EQ(table.size(), 34U);
    for (std::uint32_t word = 0; word < (1U << 18); ++word)
        ASSERT_EQ(IsVersionCodeword(word), table.count(word) == 1) << word;
    EXPECT_FALSE(IsVersionCodeword(*table.begin() | 1U << 18)) << "a nineteenth bit";
}

TEST(BchCodeTest, UpToThreeWrongBitsLeadBackToTheVersionCodeword) {
    for (int version = 7; version <= 40; ++version) {
        const std::uint32_t codeword = FromBits(kTableD1[version - 7]);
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

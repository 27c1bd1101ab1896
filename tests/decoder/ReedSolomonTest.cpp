#include "decoder/ecc/ReedSolomon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "decoder/geometry/BlockTable.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/StandardTables.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using Block = std::vector<std::uint8_t>;

// ISO/IEC 18004, Annex I: "01234567" in version 1-M, 16 data codewords and 10 error
// correction codewords.
const Block kAnnexI = {16, 32,  12, 86,  97, 128, 236, 17,  236, 17,  236, 17, 236,
                       17, 236, 17, 165, 36, 212, 193, 237, 54,  199, 135, 44, 85};
constexpr int kAnnexIEc = 10;

// The positions where two blocks of one length differ, ascending.
std::vector<int> Differences(const Block& a, const Block& b) {
    std::vector<int> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) out.push_back(static_cast<int>(i));
    }
    return out;
}

int Distance(const Block& a, const Block& b) {
    return static_cast<int>(Differences(a, b).size());
}

// What the maths promises for a codeword damaged in `errors` places and a decoder limited to
// `limit`: the original back when errors <= limit; nothing when errors + limit <= ec, since
// every other codeword is at least ec + 1 away from the original; otherwise never the
// original, and any codeword it gives lies within `limit` of the damaged block and is said
// to differ exactly where it changed the block.
void ExpectWhatTheCodeGuarantees(const Block& original, const Block& damaged, int ec, int limit) {
    const int errors = Distance(original, damaged);
    if (errors > 0 && errors <= ec) {
        EXPECT_FALSE(HasZeroSyndromes(damaged, ec));
    }
    Block block = damaged;
    const auto changed = CorrectBlock(block, ec, limit);
    if (errors <= limit) {
        ASSERT_TRUE(changed.has_value());
        EXPECT_EQ(*changed, Differences(original, damaged));
        EXPECT_EQ(block, original);
        return;
    }
    if (errors + limit <= ec) {
        EXPECT_FALSE(changed.has_value());
    }
    if (!changed) {
        EXPECT_EQ(block, damaged) << "a block that cannot be corrected must stay as it was";
        return;
    }
    EXPECT_NE(block, original);
    EXPECT_TRUE(HasZeroSyndromes(block, ec));
    EXPECT_GE(Distance(block, original), ec + 1);
    EXPECT_LE(static_cast<int>(changed->size()), limit);
    EXPECT_EQ(*changed, Differences(damaged, block));
}

TEST(ReedSolomonTest, TheAnnexIBlockIsACodewordAndNoSingleChangeIsOne) {
    EXPECT_TRUE(HasZeroSyndromes(kAnnexI, kAnnexIEc));
    for (std::size_t i = 0; i < kAnnexI.size(); ++i) {
        for (unsigned value = 1; value < 256; ++value) {
            Block block = kAnnexI;
            block[i] ^= static_cast<std::uint8_t>(value);
            ASSERT_FALSE(HasZeroSyndromes(block, kAnnexIEc)) << i << " ^ " << value;
        }
    }
}

TEST(ReedSolomonTest, TheAnnexIBlockRecoversWithinReachAndIsNeverMistakenBeyond) {
    // 1-M corrects 4 codewords by the standard (p = 2) and 5 at the code's full capacity.
    struct Case {
        const char* Name;
        std::vector<int> Positions;
        int Limit;
    };
    const Case cases[] = {
        {"no error", {}, 5},
        {"first data codeword", {0}, 5},
        {"first error correction codeword", {16}, 5},
        {"last codeword", {25}, 5},
        {"two side by side", {7, 8}, 5},
        {"five in the data", {0, 3, 7, 11, 15}, 5},
        {"five in the error correction codewords", {16, 18, 21, 23, 25}, 5},
        {"five across both", {0, 9, 15, 16, 25}, 5},
        {"four at the standard's capacity", {1, 2, 20, 24}, 4},
        {"five past the standard's capacity", {1, 2, 20, 24, 25}, 4},
        {"six past the standard's capacity", {0, 5, 10, 15, 20, 25}, 4},
        {"six past the full capacity", {0, 5, 10, 15, 20, 25}, 5},
        {"seven past the full capacity", {2, 4, 6, 8, 10, 12, 14}, 5},
        {"ten, all data", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 5},
        {"one with no correction allowed", {3}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Every bit of each wrong codeword inverted, or a single bit of it.
        for (const bool wholeCodeword : {true, false}) {
            Block damaged = kAnnexI;
            for (std::size_t k = 0; k < c.Positions.size(); ++k) {
                const auto p = static_cast<std::size_t>(c.Positions[k]);
                damaged[p] ^=
                    wholeCodeword ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(1U << (k % 8));
            }
            ExpectWhatTheCodeGuarantees(kAnnexI, damaged, kAnnexIEc, c.Limit);
        }
    }
    Block block = kAnnexI;
    block[4] ^= 0x10;
    EXPECT_EQ(CorrectBlock(block, kAnnexIEc), std::vector<int>{4}) << "full capacity by default";
    EXPECT_EQ(block, kAnnexI);
}

TEST(ReedSolomonTest, ASecondCodewordWithinReachIsWhatTheDamagedBlockBecomes) {
    // Another 1-M codeword, from libqrencode. Moving the Annex I block towards it until only
    // 5 codewords differ puts the block within reach of that codeword alone: correction to the
    // full capacity must give it, and the standard's capacity of 4 must give nothing.
    const auto symbol = testing::EncodeString("velmira", 1, 'M');
    ASSERT_TRUE(symbol.has_value());
    const Block other = testing::SymbolCodewords(*symbol);
    ASSERT_EQ(other.size(), kAnnexI.size());
    ASSERT_TRUE(HasZeroSyndromes(other, kAnnexIEc));
    const int apart = Distance(kAnnexI, other);
    ASSERT_GE(apart, kAnnexIEc + 1);

    Block damaged = kAnnexI;
    std::vector<int> stillApart;
    for (std::size_t i = 0, moved = 0; i < damaged.size(); ++i) {
        if (damaged[i] == other[i]) continue;
        if (moved < static_cast<std::size_t>(apart - 5)) {
            damaged[i] = other[i];
            ++moved;
        } else {
            stillApart.push_back(static_cast<int>(i));
        }
    }
    ASSERT_EQ(stillApart.size(), 5U);
    Block block = damaged;
    EXPECT_EQ(CorrectBlock(block, kAnnexIEc, 5), stillApart);
    EXPECT_EQ(block, other);
    block = damaged;
    EXPECT_FALSE(CorrectBlock(block, kAnnexIEc, 4).has_value());
    EXPECT_EQ(block, damaged);
}

TEST(ReedSolomonTest, BlocksOfLibqrencodeSymbolsRecoverFromDamageUpToTheirCapacity) {
    // Every block of a symbol of every version and level: as many wrong codewords as the
    // standard's capacity, at random places with random values, then one more.
    std::mt19937 random(18004);
    const char levels[] = {'L', 'M', 'Q', 'H'};
    for (int version = 1; version <= 40; ++version) {
        for (int l = 0; l < 4; ++l) {
            const char level = levels[l];
            SCOPED_TRACE(std::to_string(version) + "-" + level);
            // Lower-case letters, all in byte mode, fill the symbol bar its header.
            std::string text(static_cast<std::size_t>(testing::kDataCodewords[version - 1][l] - 3),
                             'a');
            for (char& ch : text)
                ch = static_cast<char>('a' + random() % 26);
            const auto symbol = testing::EncodeString(text, version, level);
            ASSERT_TRUE(symbol.has_value());
            const auto ec = FindEcCharacteristics(version, std::string(1, level));
            ASSERT_TRUE(ec.has_value());
            const int capacity = ec->CorrectionCapacity();
            const auto blocks =
                testing::SplitIntoBlocks(testing::SymbolCodewords(*symbol), version, level, ec->E);
            for (const Block& original : blocks) {
                ASSERT_TRUE(HasZeroSyndromes(original, ec->E));
                std::vector<std::size_t> places(original.size());
                for (std::size_t i = 0; i < places.size(); ++i)
                    places[i] = i;
                std::shuffle(places.begin(), places.end(), random);
                for (const int errors : {capacity, capacity + 1}) {
                    Block damaged = original;
                    for (int k = 0; k < errors; ++k)
                        damaged[places[k]] ^= static_cast<std::uint8_t>(1 + random() % 255);
                    ExpectWhatTheCodeGuarantees(original, damaged, ec->E, capacity);
                }
            }
        }
    }
}

// Multiplication in GF(256) with the primitive polynomial x^8 + x^4 + x^3 + x^2 + 1 of
// ISO/IEC 18004, 7.5.2, shift by shift.
std::uint8_t GfTimes(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0;
    unsigned shifted = a;
    for (unsigned rest = b; rest != 0; rest >>= 1) {
        if (rest & 1) product ^= shifted;
        shifted <<= 1;
        if (shifted & 0x100) shifted ^= 0x11D;
    }
    return static_cast<std::uint8_t>(product);
}

TEST(ReedSolomonTest, ABlockMissingOnlyTheLastRootIsNoCodeword) {
    // (x - α^0)(x - α^1) ... (x - α^5), highest power first: with 7 error correction
    // codewords, a block of zeros ending in it has syndromes S0 to S5 zero and S6 not.
    std::vector<std::uint8_t> product{1};
    std::uint8_t root = 1;
    for (int i = 0; i <= 5; ++i) {
        std::vector<std::uint8_t> next(product.size() + 1, 0);
        for (std::size_t k = 0; k < product.size(); ++k) {
            next[k] ^= product[k];
            next[k + 1] ^= GfTimes(product[k], root);  // minus is plus in GF(2^8)
        }
        product = next;
        root = GfTimes(root, 2);
    }
    ASSERT_EQ(product.size(), 7U);
    Block block(26, 0);
    std::copy(product.begin(), product.end(), block.end() - 7);
    ASSERT_TRUE(HasZeroSyndromes(block, 6)) << "a codeword of the code with 6";

    EXPECT_FALSE(HasZeroSyndromes(block, 7));
    const std::span<const std::uint8_t> whole(block);
    EXPECT_FALSE(CodewordCheck(7).IsCodeword(whole.first(19), whole.last(7)));
    Block corrected = block;
    EXPECT_FALSE(CorrectBlock(corrected, 7).has_value());
    EXPECT_EQ(corrected, block);
}

TEST(ReedSolomonTest, AMalformedBlockIsNoCodeword) {
    struct Case {
        const char* Name;
        std::size_t Size;
        int Ec;
    };
    const Case cases[] = {
        {"no error correction codewords", 26, 0},
        {"negative count", 26, -2},
        {"more error correction codewords than codewords", 10, 11},
        {"empty block", 0, 1},
        {"more error correction codewords than any QR Code block", 100, 31},
        {"longer than GF(256) allows", 256, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Block block(c.Size, 0);
        EXPECT_FALSE(HasZeroSyndromes(block, c.Ec));
        EXPECT_FALSE(CorrectBlock(block, c.Ec).has_value());
    }
    const Block longest(255, 0);
    EXPECT_TRUE(HasZeroSyndromes(longest, 30)) << "the longest block with the most parity";
}

}  // namespace
}  // namespace velmira::decoder

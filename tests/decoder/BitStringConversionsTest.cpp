/*
 * Pins the small conversions between bit strings, hex digits, alphanumeric characters and
 * codewords. Most tests run a table of inputs against fixed outputs, odd input included, because
 * these functions give a defined result for characters they do not know. The last two drive
 * BuildBitStream through a DecodeContext: the test sets DataCodewordCount and DataCodewords by
 * hand, then reads the bits back from ctx.BitStream.
 */
#include "decoder/decode/BitStringConversions.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

TEST(BitStringConversionsTest, BitsToIntegerReadsBase2) {
    struct Case {
        std::string Bits;
        int Expected;
    };
    // Each digit is weighted by its place: "12" gives 1 × 2 + 2 = 4 and "19" gives 2 + 9 = 11. The
    // sixteen zeros show that length alone does not overflow, only the value does.
    const Case cases[] = {
        {"", 0},
        {"1010", 10},
        {"0001", 1},
        {"0", 0},
        {std::string(15, '1'), 32767},
        {"0" + std::string(15, '1'), 32767},
        {"1" + std::string(14, '0'), 16384},
        {"1a1", 5},  // a character that is no digit counts 0
        {"12", 4},   // other digits count their value
        {"19", 11},
        {"0000000000000000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.Bits + "\"");
        EXPECT_EQ(BitsToInteger(c.Bits).Value(), c.Expected);
    }
}

TEST(BitStringConversionsTest, BitsToIntegerOverflowsPast32767) {
    // 2^15 = 32768 is the first value past the range. The third string has a leading zero, yet its
    // 65535 must still overflow.
    for (const std::string& bits : {"1" + std::string(15, '0'), std::string(16, '1'),
                                    "0" + std::string(16, '1'), std::string(17, '1')}) {
        SCOPED_TRACE(bits);
        EXPECT_EQ(KindOf([&] { BitsToInteger(bits); }), DecodeErrorKind::Overflow);
    }
}

TEST(BitStringConversionsTest, AlphanumericCharCoversTheQrCodeTable) {
    const std::string table = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    ASSERT_EQ(table.size(), 45U);
    for (int v = 0; v < 45; ++v) {
        EXPECT_EQ(AlphanumericChar(v), std::string(1, table[v])) << v;
    }
    for (const int v : {45, 46, 62, 63})
        EXPECT_EQ(AlphanumericChar(v), "") << v;
}

TEST(BitStringConversionsTest, ByteHexToBitsGivesEightBits) {
    struct Case {
        const char* Hex;
        const char* Bits;
    };
    // Short input is filled with zeros on the left, and "1A3" shows that characters after the
    // second are ignored. The lower-case a in "a0" becomes 1111, the fallback tested for
    // HexDigitToBits below.
    const Case cases[] = {
        {"", "00000000"},   {"7", "00000111"},   {"C", "00001100"},
        {"FF", "11111111"}, {"1A3", "00010011"}, {"a0", "11110000"},
        {"40", "01000000"}, {"0", "00000000"},   {"E9", "11101001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Hex);
        EXPECT_EQ(ByteHexToBits(c.Hex), c.Bits);
    }
}

TEST(BitStringConversionsTest, HexDigitToBitsKnowsOnlyUpperCase0ToE) {
    const char* digits[] = {"0000", "0001", "0010", "0011", "0100", "0101", "0110", "0111",
                            "1000", "1001", "1010", "1011", "1100", "1101", "1110"};
    const std::string names = "0123456789ABCDE";
    for (std::size_t k = 0; k < names.size(); ++k) {
        EXPECT_EQ(HexDigitToBits(names.substr(k, 1)), digits[k]) << names[k];
    }
    // "F" gets its 1111 from the same fallback as unknown input, so the result cannot tell the two
    // apart.
    for (const char* other : {"F", "f", "e", "G", "", "10", " ", "00"}) {
        EXPECT_EQ(HexDigitToBits(other), "1111") << "\"" << other << "\"";
    }
}

TEST(BitStringConversionsTest, BuildBitStreamWritesEveryCodewordMostSignificantBitFirst) {
    DecodeContext ctx;
    ctx.DataCodewordCount = 4;
    ctx.DataCodewords.Reset(4);
    const int values[] = {64, 12, 0, 255};
    for (int m = 0; m < 4; ++m)
        ctx.DataCodewords[m] = values[m];
    BuildBitStream(ctx);
    EXPECT_EQ(ctx.BitStream.Text(), "01000000000011000000000011111111");

    ctx.DataCodewordCount = 26;
    ctx.DataCodewords.Reset(26);
    // The values run from 1 to 226, all different and all within a byte, so a swapped or skipped
    // codeword shows up.
    for (int m = 0; m < 26; ++m)
        ctx.DataCodewords[m] = m * 9 + 1;
    BuildBitStream(ctx);
    ASSERT_EQ(ctx.BitStream.Size(), 208U);
    for (int m = 0; m < 26; ++m) {
        EXPECT_EQ(ctx.BitStream.Field(8 * m, 8),
                  testing::Bits(static_cast<unsigned>(m * 9 + 1), 8));
    }
}

TEST(BitStringConversionsTest, BuildBitStreamStartsAfresh) {
    DecodeContext ctx;
    // Old bits, partly dropped, are left in the stream first; a build that merely appended would
    // not end with exactly the eight bits of 0x81.
    ctx.BitStream.Append("10101");
    ctx.BitStream.Drop(2);
    ctx.DataCodewordCount = 1;
    ctx.DataCodewords.Reset(1);
    ctx.DataCodewords[0] = 0x81;
    BuildBitStream(ctx);
    EXPECT_EQ(ctx.BitStream.Text(), "10000001");
}

}  // namespace
}  // namespace velmira::decoder

#include "decoder/support/CheckedInt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

struct Int16Case {
    std::string Name;
    std::function<Int16()> Compute;
    bool Overflows;
    int Expected;  // when it does not overflow
};

TEST(CheckedIntTest, Int16ArithmeticFailsExactlyOutsideMinus32768To32767) {
    const Int16Case cases[] = {
        {"32766 + 1", [] { return Int16(32766) + 1; }, false, 32767},
        {"32767 + 1", [] { return Int16(32767) + 1; }, true, 0},
        {"-32767 - 1", [] { return Int16(-32767) - 1; }, false, -32768},
        {"-32768 - 1", [] { return Int16(-32768) - 1; }, true, 0},
        {"-32768 + -1", [] { return Int16(-32768) + Int16(-1); }, true, 0},
        {"181 * 181", [] { return Int16(181) * 181; }, false, 32761},
        {"182 * 182", [] { return Int16(182) * 182; }, true, 0},
        {"-16384 * 2", [] { return Int16(-16384) * 2; }, false, -32768},
        {"16384 * 2", [] { return Int16(16384) * 2; }, true, 0},
        {"3 * 10923", [] { return Int16(3) * 10923; }, true, 0},
        {"3 * 10922", [] { return Int16(3) * 10922; }, false, 32766},
        {"-(-32768)", [] { return -Int16(-32768); }, true, 0},
        {"-(32767)", [] { return -Int16(32767); }, false, -32767},
        {"32768 converted", [] { return Int16(32768); }, true, 0},
        {"-32769 converted", [] { return Int16(-32769); }, true, 0},
        {"++32767",
         [] {
             Int16 v = 32767;
             return ++v;
         },
         true, 0},
        {"--(-32768)",
         [] {
             Int16 v = -32768;
             return --v;
         },
         true, 0},
        {"32000 += 767",
         [] {
             Int16 v = 32000;
             v += 767;
             return v;
         },
         false, 32767},
        {"-32000 -= 769",
         [] {
             Int16 v = -32000;
             v -= 769;
             return v;
         },
         true, 0},
    };
    for (const Int16Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Overflows) {
            EXPECT_EQ(KindOf([&] { c.Compute(); }), DecodeErrorKind::Overflow);
        } else {
            EXPECT_EQ(c.Compute().Value(), c.Expected);
        }
    }
}

TEST(CheckedIntTest, Int32FailsOutsideItsRange) {
    EXPECT_EQ((Int32(2147483646) + 1).Value(), 2147483647);
    EXPECT_EQ(KindOf([] { Int32(2147483647) + 1; }), DecodeErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Int32(-2147483647) - 2; }), DecodeErrorKind::Overflow);
    // The top byte of a BMP size field times 256^3: 127 fits, 128 does not.
    EXPECT_EQ((Int32(127) * 16777216).Value(), 2130706432);
    EXPECT_EQ(KindOf([] { Int32(128) * 16777216; }), DecodeErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Int32(90000) * 30000; }), DecodeErrorKind::Overflow);
}

TEST(CheckedIntTest, DivTruncatesAndModTakesTheSignOfTheDividend) {
    struct Case {
        int A, B, Quotient, Remainder;
    };
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {-16, 4, -4, 0},
        {-248, 4, -62, 0},  // 11-pixel modules of version 1: the check of 4
                            // passes
        {-269, 4, -67, -1},
        {6, 3, 2, 0},
        {0, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + " / " + std::to_string(c.B));
        EXPECT_EQ(Div(Int16(c.A), Int16(c.B)).Value(), c.Quotient);
        EXPECT_EQ(Mod(Int16(c.A), Int16(c.B)).Value(), c.Remainder);
    }
    EXPECT_EQ(KindOf([] { Div(Int16(-32768), Int16(-1)); }), DecodeErrorKind::Overflow);
    EXPECT_THROW(Div(Int16(1), Int16(0)), DecodeError);
    EXPECT_THROW(Mod(Int16(1), Int16(0)), DecodeError);
}

TEST(CheckedIntTest, ComparesByValue) {
    EXPECT_TRUE(Int16(-1) < Int16(0));
    EXPECT_TRUE(Int16(5) == 5);
    EXPECT_FALSE(Int16(5) != Int16(5));
    EXPECT_EQ(Int16().Value(), 0);
}

}  // namespace
}  // namespace velmira::decoder

#include "decoder/decode/ShiftJis.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmira::decoder {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

TEST(ShiftJisTest, TwoByteCodesAreCodePage932) {
    struct Case {
        std::uint16_t Code;
        std::string Utf8;
    };
    const Case cases[] = {
        {0x82A0, "あ"},
        {0x935F, "点"},
        {0xE4AA, "茗"},
        {0xE040, "漾"},
        // Where code page 932 differs from JIS X 0208 Shift-JIS.
        {0x815F, "＼"},            // U+FF3C
        {0x8160, "～"},            // U+FF5E
        {0x8740, "①"},             // NEC row 13
        {0xFA40, "ⅰ"},             // IBM extensions
        {0xF040, "\xEE\x80\x80"},  // user-defined area, U+E000
        // Undefined: each gives one replacement character, never two or none.
        {0x8540, kReplacement},
        {0x9FFF, kReplacement},
        {0x8220, kReplacement},
        {0xECA4, kReplacement},
    };
    ShiftJisConverter sjis;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code);
        std::string out = "x";
        sjis.AppendDoubleByte(out, c.Code);
        EXPECT_EQ(out, "x" + c.Utf8);
    }
}

TEST(ShiftJisTest, SingleBytesAreAsciiAndHalfWidthKatakana) {
    struct Case {
        std::uint8_t Byte;
        std::string Utf8;
    };
    const Case cases[] = {
        {0x41, "A"},          {0x00, std::string(1, '\0')},
        {0x5C, "\\"},         {0x7E, "~"},
        {0xA1, "｡"},          {0xB1, "ｱ"},
        {0xDF, "ﾟ"},          {0xA0, kReplacement},
        {0x80, kReplacement}, {0xFD, kReplacement},
    };
    ShiftJisConverter sjis;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Byte));
        std::string out;
        sjis.AppendSingleByte(out, c.Byte);
        EXPECT_EQ(out, c.Utf8);
    }
}

TEST(ShiftJisTest, AnUndefinedCodeLeavesTheConverterWorking) {
    ShiftJisConverter sjis;
    std::string out;
    sjis.AppendDoubleByte(out, 0x8540);
    sjis.AppendDoubleByte(out, 0x82A0);
    sjis.AppendSingleByte(out, 0xA0);
    sjis.AppendSingleByte(out, 0xB1);
    sjis.AppendDoubleByte(out, 0x82A0);  // the same code again
    sjis.AppendDoubleByte(out, 0x8540);
    EXPECT_EQ(out, kReplacement + "あ" + kReplacement + "ｱあ" + kReplacement);
}

TEST(ShiftJisTest, Utf8OfEveryLength) {
    struct Case {
        char32_t CodePoint;
        std::string Utf8;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x3042, "\xE3\x81\x82"},
        {0xFFFD, "\xEF\xBF\xBD"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.CodePoint));
        std::string out;
        AppendUtf8(out, c.CodePoint);
        EXPECT_EQ(out, c.Utf8);
    }
}

}  // namespace
}  // namespace velmira::decoder

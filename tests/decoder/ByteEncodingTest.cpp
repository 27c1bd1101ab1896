#include "decoder/decode/ByteEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace velmira::decoder {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string Read(const std::string& bytes, ByteEncoding encoding) {
    ShiftJisConverter shiftJis;
    std::string out;
    AppendBytesAsText(out, bytes, encoding, shiftJis);
    return out;
}

// Well-formed UTF-8 after Unicode's Table 3-7; every byte of an ill-formed sequence is one
// U+FFFD, and the bytes after it are read afresh.
TEST(ByteEncodingTest, Utf8GivesAReplacementForEachOffendingByte) {
    const std::string r = kReplacement;
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Text;
        bool WellFormed;
    };
    const Case cases[] = {
        {"two, three and four bytes", "\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80", "é東😀", true},
        {"the highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", true},
        {"a sequence cut short",
         "\xE6\x9D"
         "A",
         r + r + "A", false},
        {"a sequence cut short at the end", "A\xE6\x9D", "A" + r + r, false},
        {"a continuation byte alone",
         "\x80"
         "A",
         r + "A", false},
        {"overlong slash", "\xC0\xAF", r + r, false},
        {"overlong three-byte form", "\xE0\x80\xAF", r + r + r, false},
        {"a surrogate", "\xED\xA0\x80", r + r + r, false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r, false},
        {"0xFE and 0xFF", "\xFE\xFF", r + r, false},
        {"a lead byte before a good sequence", "\xE6\xC3\xA9", r + "é", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Read(c.Bytes, ByteEncoding::Utf8), c.Text);
        EXPECT_EQ(IsUtf8BeyondAscii(c.Bytes), c.WellFormed);
    }
}

TEST(ByteEncodingTest, EachEncodingReadsTheSameBytesItsOwnWay) {
    // "café" in UTF-8, then "東京" in Shift-JIS.
    const std::string utf8 = "caf\xC3\xA9";
    const std::string shiftJis = "\x93\x8C\x8B\x9E";
    const std::string r = kReplacement;
    struct Case {
        std::string Bytes;
        ByteEncoding Encoding;
        std::string Text;
    };
    const Case cases[] = {
        {utf8, ByteEncoding::Utf8, "café"},
        {utf8, ByteEncoding::ShiftJis, "cafﾃｩ"},
        {utf8, ByteEncoding::Iso8859_1, "cafÃ©"},
        {utf8, ByteEncoding::UsAscii, "caf" + r + r},
        {utf8, ByteEncoding::Auto, "café"},
        {shiftJis, ByteEncoding::ShiftJis, "東京"},
        {shiftJis, ByteEncoding::Utf8, r + r + r + r},
        {shiftJis, ByteEncoding::Iso8859_1, "\u0093\u008C\u008B\u009E"},
        {shiftJis, ByteEncoding::Auto, "東京"},
        // ASCII alone is no sign of UTF-8: Auto keeps Shift-JIS, whose 0x5C is CP932's.
        {"a\\b", ByteEncoding::Auto, "a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ByteEncodingName(c.Encoding)) + " over " + c.Bytes);
        EXPECT_EQ(Read(c.Bytes, c.Encoding), c.Text);
    }
    EXPECT_EQ(ResolveEncoding(ByteEncoding::Auto, utf8), ByteEncoding::Utf8);
    EXPECT_EQ(ResolveEncoding(ByteEncoding::Auto, shiftJis), ByteEncoding::ShiftJis);
    EXPECT_EQ(ResolveEncoding(ByteEncoding::Auto, "abc"), ByteEncoding::ShiftJis);
    EXPECT_EQ(ResolveEncoding(ByteEncoding::Iso8859_1, utf8), ByteEncoding::Iso8859_1);
}

TEST(ByteEncodingTest, TheEncodingsReadAreNamedOnceOrMixed) {
    EncodingsRead read;
    EXPECT_EQ(read.Name(), std::nullopt);
    read.Add(ByteEncoding::Utf8);
    read.Add(ByteEncoding::Utf8);
    EXPECT_EQ(read.Name(), "utf-8");
    read.Add(ByteEncoding::ShiftJis);
    EXPECT_EQ(read.Name(), "mixed");
    read.Clear();
    read.Add(ByteEncoding::UsAscii);
    EXPECT_EQ(read.Name(), "us-ascii");
}

}  // namespace
}  // namespace velmira::decoder

#include "decoder/decode/SegmentDecoder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::Bits;
using testing::KindOf;

const std::string kNumeric = "0001";
const std::string kAlphanumeric = "0010";
const std::string kByte = "0100";
const std::string kKanji = "1000";
const std::string kHanzi = "1101";
const std::string kHanziGb2312 = kHanzi + "0001";  // the mode and the GB 2312 subset indicator
const std::string kTerminator = "0000";
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Count field lengths at versions 1 to 9.
std::string Numeric(unsigned count) {
    return kNumeric + Bits(count, 10);
}
std::string Alphanumeric(unsigned count) {
    return kAlphanumeric + Bits(count, 9);
}
std::string Byte(unsigned count) {
    return kByte + Bits(count, 8);
}
std::string Kanji(unsigned count) {
    return kKanji + Bits(count, 8);
}
std::string Hanzi(unsigned count) {
    return kHanziGb2312 + Bits(count, 8);
}
std::string OneByte(unsigned b) {
    return Byte(1) + Bits(b, 8);
}

int Decode(DecodeContext& ctx, int version, const std::string& bits) {
    ctx.Version = version;
    ctx.BitStream.Clear();
    ctx.BitStream.Append(bits);
    return DecodeSegments(ctx).Value();
}

struct Case {
    const char* Name;
    std::string Bits;
    int Result;
    std::string Text;
};

void RunCases(const std::vector<Case>& cases, int version = 1) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.DecodedText = "left from an earlier symbol";
        EXPECT_EQ(Decode(ctx, version, c.Bits), c.Result);
        EXPECT_EQ(ctx.DecodedText, c.Text);
    }
}

// Each case is followed by a one-byte segment "Z" (or another marker), so a segment that
// takes too many or too few bits shows in the text.
TEST(SegmentDecoderTest, NumericSegments) {
    const std::string z = OneByte('Z') + kTerminator;
    RunCases({
        {"01234567 in 4 + 10 + 27 bits",
         Numeric(8) + Bits(12, 10) + Bits(345, 10) + Bits(67, 7) + z, 1, "01234567Z"},
        {"one digit in 4 bits", Numeric(1) + Bits(7, 4) + z, 1, "7Z"},
        {"two digits in 7 bits, no group", Numeric(2) + Bits(5, 7) + z, 1, "05Z"},
        {"three digits in 10 bits", Numeric(3) + Bits(7, 10) + z, 1, "007Z"},
        {"four digits", Numeric(4) + Bits(123, 10) + Bits(4, 4) + z, 1, "1234Z"},
        {"a group of 1000 has four digits", Numeric(3) + Bits(1000, 10) + z, 1, "1000Z"},
        {"a group of 1023", Numeric(6) + Bits(1023, 10) + Bits(0, 10) + z, 1, "1023000Z"},
        {"a 4-bit value of 15", Numeric(1) + Bits(15, 4) + z, 1, "15Z"},
        {"a 7-bit value of 127", Numeric(2) + Bits(127, 7) + z, 1, "127Z"},
    });
}

TEST(SegmentDecoderTest, AlphanumericSegments) {
    const std::string z = OneByte('z') + kTerminator;
    RunCases({
        {"AC-42 in 28 data bits", Alphanumeric(5) + Bits(462, 11) + Bits(1849, 11) + Bits(2, 6) + z,
         1, "AC-42z"},
        {"a pair of 2025 gives only its second character", Alphanumeric(2) + Bits(2025, 11) + z, 1,
         "0z"},
        {"a pair of 2047", Alphanumeric(2) + Bits(2047, 11) + z, 1, "Mz"},
        {"a single value of 45 gives nothing", Alphanumeric(1) + Bits(45, 6) + z, 1, "z"},
        {"a single value of 63", Alphanumeric(1) + Bits(63, 6) + z, 1, "z"},
        {"space and colon", Alphanumeric(2) + Bits(36 * 45 + 44, 11) + z, 1, " :z"},
    });
}

TEST(SegmentDecoderTest, ByteSegmentsAreShiftJis) {
    RunCases({
        {"130 160 give one character", Byte(2) + Bits(130, 8) + Bits(160, 8), 1, "あ"},
        {"65 66", Byte(2) + Bits(65, 8) + Bits(66, 8) + kTerminator, 1, "AB"},
        {"177 is a half-width katakana", OneByte(177) + kTerminator, 1, "ｱ"},
        {"a lead byte at the end of a segment is dropped, not carried",
         Byte(2) + Bits(65, 8) + Bits(130, 8) + OneByte(66) + kTerminator, 1, "AB"},
        {"the byte after a lead byte completes the pair, even one no trail byte can be",
         Byte(3) + Bits(0x82, 8) + Bits(0x20, 8) + Bits(65, 8) + kTerminator, 1,
         kReplacement + "A"},
        {"0x85 0x40 is undefined: one replacement character",
         Byte(3) + Bits(0x85, 8) + Bits(0x40, 8) + Bits(65, 8) + kTerminator, 1,
         kReplacement + "A"},
        {"0xA0 alone is undefined", Byte(2) + Bits(0xA0, 8) + Bits(65, 8) + kTerminator, 1,
         kReplacement + "A"},
        // Lead bytes are 128 to 159 and 224 to 255; 160 to 223 stand alone.
        {"128 leads a pair", Byte(3) + Bits(0x80, 8) + Bits(0x41, 8) + Bits(0x42, 8), 1,
         kReplacement + "B"},
        {"159 leads a pair", Byte(2) + Bits(0x9F, 8) + Bits(0x40, 8), 1, "檗"},
        {"223 stands alone", Byte(2) + Bits(0xDF, 8) + Bits(0x41, 8), 1, "ﾟA"},
        {"224 leads a pair", Byte(2) + Bits(0xE0, 8) + Bits(0x40, 8), 1, "漾"},
        {"255 leads a pair", Byte(3) + Bits(0xFF, 8) + Bits(0x41, 8) + Bits(0x42, 8), 1,
         kReplacement + "B"},
        {"0x815F is CP932's full-width reverse solidus", Byte(2) + Bits(0x81, 8) + Bits(0x5F, 8), 1,
         "＼"},
    });
}

TEST(SegmentDecoderTest, KanjiSegments) {
    RunCases({
        {"3487 is 0x935F", Kanji(1) + Bits(3487, 13) + kTerminator, 1, "点"},
        {"6826 is 0xE4AA", Kanji(1) + Bits(6826, 13) + kTerminator, 1, "茗"},
        {"5952 is 0xE040", Kanji(1) + Bits(5952, 13) + kTerminator, 1, "漾"},
        {"5951 is 0x9FFF, undefined", Kanji(1) + Bits(5951, 13) + kTerminator, 1, kReplacement},
        {"two characters in 26 bits", Kanji(2) + Bits(3487, 13) + Bits(6826, 13) + OneByte('K'), 1,
         "点茗K"},
    });
}

TEST(SegmentDecoderTest, CountFieldLengthsFollowTheVersion) {
    struct Mode {
        std::string Indicator;
        std::string Data;  // one character's bits
        std::string Text;
        int Lengths[4];  // at versions 9, 10, 26, 27
    };
    const Mode modes[] = {
        {kNumeric, Bits(5, 4), "5", {10, 12, 12, 14}},
        {kAlphanumeric, Bits(10, 6), "A", {9, 11, 11, 13}},
        {kByte, Bits(65, 8), "A", {8, 16, 16, 16}},
        {kKanji, Bits(3487, 13), "点", {8, 10, 10, 12}},
        {kHanziGb2312, Bits(4655, 13), "中", {8, 10, 10, 12}},
    };
    const int versions[4] = {9, 10, 26, 27};
    for (const Mode& m : modes) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(m.Indicator + " at version " + std::to_string(versions[k]));
            DecodeContext ctx;
            ctx.Text.ReadHanzi = m.Indicator == kHanziGb2312;
            const std::string bits = m.Indicator + Bits(1, m.Lengths[k]) + m.Data + m.Indicator +
                                     Bits(1, m.Lengths[k]) + m.Data + kTerminator;
            EXPECT_EQ(Decode(ctx, versions[k], bits), 1);
            EXPECT_EQ(ctx.DecodedText, m.Text + m.Text);
        }
    }
}

TEST(SegmentDecoderTest, ACountOfZeroGivesAnEmptySegment) {
    const std::string next = Numeric(1) + Bits(3, 4) + kTerminator;
    RunCases({
        {"numeric", Numeric(0) + next, 1, "3"},
        {"alphanumeric", Alphanumeric(0) + next, 1, "3"},
        {"byte", Byte(0) + next, 1, "3"},
        {"kanji", Kanji(0) + next, 1, "3"},
    });
}

TEST(SegmentDecoderTest, HowDecodingEnds) {
    const std::string a = OneByte('A');
    RunCases({
        {"a terminator: the pad codewords behind it are never read",
         a + kTerminator + "11101100" + "00010001", 1, "A"},
        {"3 bits left and no terminator", a + "101", 1, "A"},
        {"no bit left", a, 1, "A"},
        {"4 bits 0000 left", a + "0000", 1, "A"},
        {"0111 after a byte segment (ECI)", a + "0111" + Bits(26, 8), -1, "A"},
        {"0011 (structured append)", a + "0011" + Bits(5, 16), -1, "A"},
        {"0101 (FNC1)", a + "0101" + "1111", -1, "A"},
        {"1001", a + "1001", -1, "A"},
        {"1111", a + "1111" + "0000", -1, "A"},
        {"an empty stream", "", 1, ""},
        {"a stream of 1 bit", "1", 1, ""},
        {"3 bits not a terminator", "111", 1, ""},
        {"3 bits 000", "000", 1, ""},
        {"a stream that is only a terminator", "0000", 1, ""},
    });
}

TEST(SegmentDecoderTest, ASegmentNeedingMoreBitsThanRemainFails) {
    struct Failing {
        const char* Name;
        int Version;
        std::string Bits;
    };
    const Failing cases[] = {
        {"0001 with 4 bits left", 1, OneByte('A') + kNumeric},
        {"a count field cut short", 1, kByte + "1010"},
        {"numeric, 3 digits in 9 bits", 1, Numeric(3) + Bits(0, 9)},
        {"numeric, 2 digits in 6 bits", 1, Numeric(2) + Bits(0, 6)},
        {"alphanumeric, 1 character in 5 bits", 1, Alphanumeric(1) + Bits(0, 5)},
        {"byte, 2 bytes in 15 bits", 1, Byte(2) + Bits(0, 15)},
        {"kanji, 2 characters in 25 bits", 1, Kanji(2) + Bits(3487, 13) + Bits(0, 12)},
        {"a byte count of 300 at version 10", 10, kByte + Bits(300, 16) + Bits(0, 2000)},
        {"a byte count of 5000 at version 10: 40000 bits", 10,
         kByte + Bits(5000, 16) + Bits(0, 64)},
        {"a numeric count of 16383 at version 27", 27, kNumeric + Bits(16383, 14) + Bits(0, 64)},
    };
    for (const Failing& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        EXPECT_EQ(KindOf([&] { Decode(ctx, c.Version, c.Bits); }),
                  DecodeErrorKind::InsufficientBits);
    }
    // Exactly as many bits as the segment needs is fine.
    DecodeContext exact;
    EXPECT_EQ(Decode(exact, 1, Byte(2) + Bits(65, 8) + Bits(66, 8)), 1);
    EXPECT_EQ(exact.DecodedText, "AB");
}

TEST(SegmentDecoderTest, AByteCountPast16BitsFails) {
    // 40000 bytes would need 320000 bits; the count does not even fit a 16-bit value.
    DecodeContext ctx;
    EXPECT_THROW(Decode(ctx, 10, kByte + Bits(40000, 16) + Bits(0, 64)), DecodeError);
}

TEST(SegmentDecoderTest, SegmentsOfAllModesJoin) {
    RunCases({{"numeric, alphanumeric, byte, kanji",
               Numeric(2) + Bits(42, 7) + Alphanumeric(1) + Bits(35, 6) + Byte(2) + Bits(130, 8) +
                   Bits(160, 8) + Kanji(1) + Bits(3487, 13) + kTerminator,
               1, "42Zあ点"}});
}

std::string Bytes(const std::string& bytes) {
    std::string bits = Byte(static_cast<unsigned>(bytes.size()));
    for (const char b : bytes)
        bits += Bits(static_cast<unsigned char>(b), 8);
    return bits;
}

// An ECI header whose designator takes `bytes` bytes: 0, 10 or 110 and the value after them.
std::string Eci(unsigned designator, int bytes = 1) {
    const std::string lead[] = {"0", "10", "110"};
    const std::string& l = lead[bytes - 1];
    return "0111" + l + Bits(designator, 8 * bytes - static_cast<int>(l.size()));
}

struct TextCase {
    const char* Name;
    std::string Bits;
    TextSettings Settings;
    int Result;
    std::string Text;
    std::optional<std::string_view> ReadIn;  // the encodings the byte segments were read in
    std::optional<long> UnknownEci = std::nullopt;
};

void RunTextCases(const std::vector<TextCase>& cases) {
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text = c.Settings;
        EXPECT_EQ(Decode(ctx, 1, c.Bits), c.Result);
        EXPECT_EQ(ctx.DecodedText, c.Text);
        EXPECT_EQ(ctx.BytesReadIn.Name(), c.ReadIn);
        EXPECT_EQ(ctx.UnknownEci, c.UnknownEci);
    }
}

const std::string kCafeUtf8 = "caf\xC3\xA9";
const std::string kTokyoShiftJis = "\x93\x8C\x8B\x9E";  // 東京

TEST(SegmentDecoderTest, ByteSegmentsReadInTheChosenEncoding) {
    using E = ByteEncoding;
    const TextSettings sjis, utf8{E::Utf8}, latin1{E::Iso8859_1}, automatic{E::Auto};
    const std::string end = kTerminator;
    RunTextCases({
        {"UTF-8 as Shift-JIS", Bytes(kCafeUtf8) + end, sjis, 1, "cafﾃｩ", "shift-jis"},
        {"UTF-8 as UTF-8", Bytes(kCafeUtf8) + end, utf8, 1, "café", "utf-8"},
        {"UTF-8 as ISO-8859-1", Bytes(kCafeUtf8) + end, latin1, 1, "cafÃ©", "iso-8859-1"},
        {"UTF-8 found", Bytes(kCafeUtf8) + end, automatic, 1, "café", "utf-8"},
        {"Shift-JIS found", Bytes(kTokyoShiftJis) + end, automatic, 1, "東京", "shift-jis"},
        {"auto decides segment by segment", Bytes(kTokyoShiftJis) + Bytes(kCafeUtf8) + end,
         automatic, 1, "東京café", "mixed"},
        {"a UTF-8 character is not carried into the next segment",
         Bytes("\xE6\x9D") + Bytes("\xB1") + end, utf8, 1, "\uFFFD\uFFFD\uFFFD", "utf-8"},
        {"Kanji mode stays Shift-JIS", Kanji(1) + Bits(3487, 13) + end, utf8, 1, "点",
         std::nullopt},
        {"an empty byte segment is read in no encoding", Byte(0) + Kanji(1) + Bits(3487, 13) + end,
         automatic, 1, "点", std::nullopt},
    });
}

TEST(SegmentDecoderTest, EciHeadersSwitchTheByteEncodingWhenFollowed) {
    using E = ByteEncoding;
    const TextSettings follow{E::ShiftJis, true}, followUtf8{E::Utf8, true};
    const std::string end = kTerminator;
    const std::string ab = Bytes("AB");
    RunTextCases({
        {"not followed: ECI stops decoding as before",
         ab + Eci(26) + Bytes(kCafeUtf8) + end,
         {},
         -1,
         "AB",
         "shift-jis"},
        {"26 is UTF-8 for the segments after it", ab + Eci(26) + Bytes(kCafeUtf8) + end, follow, 1,
         "ABcafé", "mixed"},
        {"20 is Shift-JIS, whatever the setting", Eci(20) + Bytes(kTokyoShiftJis) + end, followUtf8,
         1, "東京", "shift-jis"},
        {"3 is ISO-8859-1", Eci(3) + Bytes("\xE9") + end, follow, 1, "é", "iso-8859-1"},
        {"27 is US-ASCII", Eci(27) + Bytes("A\xE9") + end, follow, 1, "A\uFFFD", "us-ascii"},
        {"27 keeps 0x7F and replaces 0x80", Eci(27) + Bytes("\x7F\x80") + end, follow, 1,
         "\x7F\uFFFD", "us-ascii"},
        {"the last ECI wins", Eci(26) + Eci(3) + Bytes("\xE9") + end, follow, 1, "é", "iso-8859-1"},
        {"a designator in two bytes", Eci(26, 2) + Bytes(kCafeUtf8) + end, follow, 1, "café",
         "utf-8"},
        {"a designator in three bytes", Eci(26, 3) + Bytes(kCafeUtf8) + end, follow, 1, "café",
         "utf-8"},
        {"an unknown designator stops decoding", ab + Eci(4) + Bytes("CD") + end, follow, -1, "AB",
         "shift-jis", 4},
        {"an unknown designator of two bytes", Eci(899, 2) + end, follow, -1, "", std::nullopt,
         899},
        {"the largest designator", Eci(999999, 3) + end, follow, -1, "", std::nullopt, 999999},
        {"111 begins no designator", ab + "0111" + "11100000" + end, follow, -1, "AB", "shift-jis"},
        {"3 bits left after the header", Eci(26) + "000", follow, 1, "", std::nullopt},
    });
    // The designator's bits must all be there.
    for (const std::string& cut : {std::string("0111"), "0111" + Bits(26, 7),
                                   Eci(26, 2).substr(0, 19), Eci(26, 3).substr(0, 27)}) {
        SCOPED_TRACE(cut);
        DecodeContext ctx;
        ctx.Text = follow;
        EXPECT_EQ(KindOf([&] { Decode(ctx, 1, cut); }), DecodeErrorKind::InsufficientBits);
    }
}

// The 13-bit values below are worked back from EUC-CN codes of the GB 2312 code chart (the
// characters checked against iconv's EUC-CN): code - 0xA1A1 for rows 0xA1-0xA9, else
// code - 0xA6A1, gives high × 256 + low, and the value is high × 96 + low. So 中 0xD6D0 is
// 0x302F, 48 × 96 + 47 = 4655, and 文 0xCEC4 is 0x2823, 40 × 96 + 35 = 3875.
const TextSettings kReadHanzi{ByteEncoding::ShiftJis, false, true};

TEST(SegmentDecoderTest, HanziSegmentsReadAsGb2312WhenAskedFor) {
    const std::string h = OneByte('H') + kTerminator;
    const std::vector<Case> cases = {
        {"中文 in 26 bits", Hanzi(2) + Bits(4655, 13) + Bits(3875, 13) + h, 1, "中文H"},
        {"0 is 0xA1A1, the ideographic space", Hanzi(1) + Bits(0, 13) + h, 1, "\u3000H"},
        {"224 is 0xA3C1, a full-width A", Hanzi(1) + Bits(224, 13) + h, 1, "ＡH"},
        {"771 is 0xA9A4, the last symbol row", Hanzi(1) + Bits(771, 13) + h, 1, "─H"},
        {"960 is 0x0A00: 0xB0A1, the first hanzi", Hanzi(1) + Bits(960, 13) + h, 1, "啊H"},
        {"7869 is 0xF7FE, the last hanzi", Hanzi(1) + Bits(7869, 13) + h, 1, "齄H"},
        {"a count of 0", Hanzi(0) + h, 1, "H"},
        {"between Kanji and byte segments",
         Kanji(1) + Bits(3487, 13) + Hanzi(1) + Bits(4655, 13) + h, 1, "点中H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text = kReadHanzi;
        EXPECT_EQ(Decode(ctx, 1, c.Bits), c.Result);
        EXPECT_EQ(ctx.DecodedText, c.Text);
        EXPECT_EQ(ctx.BytesReadIn.Name(), "shift-jis");  // the marker only: Hanzi is no byte data
    }
}

TEST(SegmentDecoderTest, AHanziSegmentIsRecordedWithItsSubsetIndicator) {
    DecodeContext ctx;
    ctx.Text = kReadHanzi;
    ASSERT_EQ(Decode(ctx, 1, OneByte('A') + Hanzi(2) + Bits(4655, 13) + Bits(3875, 13)), 1);
    ASSERT_EQ(ctx.Segments.size(), 2u);
    const SegmentRecord& r = ctx.Segments[1];
    EXPECT_EQ(r.Mode, SegmentMode::Hanzi);
    EXPECT_EQ(r.Count, 2);
    EXPECT_EQ(r.BitOffset, 20);
    EXPECT_EQ(r.Bits, 4 + 4 + 8 + 26);
    EXPECT_EQ(r.Text, "中文");
}

TEST(SegmentDecoderTest, HanziStopsDecodingUnlessAskedForAndInGb2312) {
    struct Stop {
        const char* Name;
        TextSettings Settings;
        std::string Bits;
    };
    const std::string chinese = Bits(1, 8) + Bits(4655, 13) + kTerminator;
    const Stop cases[] = {
        {"the default settings, even with the GB 2312 subset", {}, kHanziGb2312 + chinese},
        {"every other setting but Hanzi", {ByteEncoding::Auto, true}, kHanziGb2312 + chinese},
        {"subset 0000", kReadHanzi, kHanzi + "0000" + chinese},
        {"subset 0010", kReadHanzi, kHanzi + "0010" + chinese},
        {"subset 1111", kReadHanzi, kHanzi + "1111" + chinese},
    };
    for (const Stop& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text = c.Settings;
        EXPECT_EQ(Decode(ctx, 1, OneByte('A') + c.Bits), -1);
        EXPECT_EQ(ctx.DecodedText, "A");
        ASSERT_EQ(ctx.Segments.size(), 2u);
        EXPECT_EQ(ctx.Segments[1].Mode, SegmentMode::Unsupported);
        EXPECT_EQ(ctx.Segments[1].Indicator, kHanzi);
        EXPECT_EQ(ctx.Segments[1].BitOffset, 20);
        EXPECT_FALSE(ctx.Gb2312.has_value());  // no converter opened for a segment not read
    }
}

TEST(SegmentDecoderTest, HanziNeedingMoreBitsThanRemainFails) {
    const struct {
        const char* Name;
        int Version;
        std::string Bits;
    } cases[] = {
        {"the mode indicator alone", 1, kHanzi},
        {"a subset indicator cut short", 1, kHanzi + "000"},
        {"no count field", 1, kHanziGb2312},
        {"a count field cut short", 1, kHanziGb2312 + Bits(1, 7)},
        {"1 character in 12 bits", 1, Hanzi(1) + Bits(4655, 12)},
        {"2 characters in 25 bits", 1, Hanzi(2) + Bits(4655, 13) + Bits(0, 12)},
        {"a count of 1023 at version 10", 10, kHanziGb2312 + Bits(1023, 10) + Bits(0, 1000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text = kReadHanzi;
        EXPECT_EQ(KindOf([&] { Decode(ctx, c.Version, c.Bits); }),
                  DecodeErrorKind::InsufficientBits);
    }
}

TEST(SegmentDecoderTest, AHanziValueOutsideGb2312IsAnError) {
    const struct {
        const char* Name;
        unsigned Value;
    } cases[] = {
        {"94 gives 0xA1FF, a trail byte past 0xFE", 94},
        {"95 gives 0xA200, the low part carried", 95},
        {"96 gives 0xA2A1, a cell left empty", 96},
        {"864 gives 0xAAA1, in a row left empty", 864},
        {"959 gives 0xAB00 below 0x0A00", 959},
        {"8191 gives 0xFBC0, past the last row", 8191},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text = kReadHanzi;
        EXPECT_EQ(KindOf([&] { Decode(ctx, 1, Hanzi(1) + Bits(c.Value, 13) + kTerminator); }),
                  DecodeErrorKind::UndefinedCharacter);
    }
    EXPECT_EQ(KindName(DecodeErrorKind::UndefinedCharacter), "undefined-character");
}

// A Structured Append header: 0011, the position from 0 and the count less one in 4 bits
// each, then the parity byte.
std::string AppendHeader(unsigned position, unsigned countLessOne, unsigned parity) {
    return "0011" + Bits(position, 4) + Bits(countLessOne, 4) + Bits(parity, 8);
}

TEST(SegmentDecoderTest, StructuredAppendHeadersGiveTheSequence) {
    struct AppendCase {
        const char* Name;
        std::string Bits;
        int Index;
        int Count;
        int Parity;
        std::string Text;
    };
    const AppendCase cases[] = {
        {"the first of two", AppendHeader(0, 1, 0x42) + OneByte('A') + kTerminator, 1, 2, 0x42,
         "A"},
        {"3 of 5, parity 171", AppendHeader(2, 4, 171) + Numeric(2) + Bits(42, 7), 3, 5, 171, "42"},
        {"the last of sixteen", AppendHeader(15, 15, 0xFF) + Alphanumeric(1) + Bits(35, 6), 16, 16,
         255, "Z"},
        {"a header and nothing after it", AppendHeader(0, 2, 0), 1, 3, 0, ""},
        {"followed by an ECI header", AppendHeader(1, 1, 7) + Eci(26) + Bytes("\xC3\xA9"), 2, 2, 7,
         "\xC3\xA9"},
    };
    for (const AppendCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text.FollowEci = true;
        ctx.Text.ReadStructuredAppend = true;
        ASSERT_EQ(Decode(ctx, 1, c.Bits), 1);
        EXPECT_EQ(ctx.DecodedText, c.Text);
        ASSERT_TRUE(ctx.Append);
        EXPECT_EQ(*ctx.Append, (StructuredAppend{c.Index, c.Count, c.Parity}));
    }
}

TEST(SegmentDecoderTest, StructuredAppendStopsWhereItIsNotRead) {
    struct StopCase {
        const char* Name;
        bool Read;
        std::string Bits;
        std::string Text;
    };
    const StopCase cases[] = {
        {"not asked for, as the designed reading has it", false,
         AppendHeader(0, 1, 0) + OneByte('A'), ""},
        {"after a segment, not at the start", true, OneByte('A') + AppendHeader(0, 1, 0), "A"},
        {"the third of two", true, AppendHeader(2, 1, 0) + OneByte('A'), ""},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.Text.ReadStructuredAppend = c.Read;
        EXPECT_EQ(Decode(ctx, 1, c.Bits), -1);
        EXPECT_EQ(ctx.DecodedText, c.Text);
        EXPECT_FALSE(ctx.Append);
        ASSERT_FALSE(ctx.Segments.empty());
        EXPECT_EQ(ctx.Segments.back().Indicator, "0011");
    }
    // A header cut short, and a header left from the symbol before.
    DecodeContext ctx;
    ctx.Text.ReadStructuredAppend = true;
    EXPECT_EQ(KindOf([&] { Decode(ctx, 1, "0011" + Bits(0, 12)); }),
              DecodeErrorKind::InsufficientBits);
    ASSERT_EQ(Decode(ctx, 1, AppendHeader(0, 1, 9) + OneByte('A')), 1);
    ASSERT_EQ(Decode(ctx, 1, OneByte('B')), 1);
    EXPECT_FALSE(ctx.Append);
}

}  // namespace
}  // namespace velmira::decoder

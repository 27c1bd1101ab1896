#include "decoder/StructuredAppend.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace velmira::decoder {
namespace {

TEST(StructuredAppendTest, ParityIsTheXorOfTheStoredBytes) {
    struct ParityCase {
        const char* Name;
        std::vector<SegmentRecord> Segments;
        int Parity;
    };
    const auto segment = [](SegmentMode mode, std::string bytes) {
        SegmentRecord s;
        s.Mode = mode;
        s.Bytes = std::move(bytes);
        return s;
    };
    const ParityCase cases[] = {
        {"no segment", {}, 0},
        // '1' ^ '2' ^ '3' ^ '4' ^ '5' = 0x31 ^ 0x32 ^ 0x33 ^ 0x34 ^ 0x35
        {"digits as ASCII", {segment(SegmentMode::Numeric, "12345")}, 0x31},
        // 0x8A ^ 0xBF ^ 0x8E ^ 0x9A: the Shift-JIS pairs of 漢字
        {"Kanji as Shift-JIS", {segment(SegmentMode::Kanji, "\x8A\xBF\x8E\x9A")}, 0x21},
        {"over every segment",
         {segment(SegmentMode::Alphanumeric, "AB"), segment(SegmentMode::Byte, "\xFF")},
         0x41 ^ 0x42 ^ 0xFF},
    };
    for (const ParityCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ParityOf(c.Segments), c.Parity);
    }
}

// A byte segment of `bytes` read under Auto, its text as a symbol's read gave it.
SegmentRecord ByteSegment(std::string bytes, std::string text) {
    SegmentRecord s;
    s.Mode = SegmentMode::Byte;
    s.Count = static_cast<int>(bytes.size());
    s.Text = std::move(text);
    s.Bytes = std::move(bytes);
    s.ReadUnder = ByteEncoding::Auto;
    return s;
}

// A part of one ASCII byte segment.
AppendPart Part(int index, int count, int parity, std::string text, std::size_t source) {
    return {{index, count, parity}, {ByteSegment(text, text)}, source};
}

// "Hello, " ^ "world" as ASCII: the parity of the message "Hello, world".
constexpr int kHelloParity =
    0x48 ^ 0x65 ^ 0x6C ^ 0x6C ^ 0x6F ^ 0x2C ^ 0x20 ^ 0x77 ^ 0x6F ^ 0x72 ^ 0x6C ^ 0x64;
// "abc": 0x61 ^ 0x62 ^ 0x63.
constexpr int kAbcParity = 0x60;

TEST(StructuredAppendTest, JoinsEachMessageInOrderOfPosition) {
    struct Expected {
        int Count;
        int Parity;
        std::vector<std::optional<std::size_t>> Parts;
        std::vector<int> Missing;
        std::vector<int> Conflicting;
        bool Whole;
        std::string Text;
    };
    struct JoinCase {
        const char* Name;
        std::vector<AppendPart> Parts;
        std::vector<Expected> Messages;
    };
    const JoinCase cases[] = {
        {"three parts, last first",
         {Part(3, 3, kHelloParity, "world", 10), Part(1, 3, kHelloParity, "Hello", 11),
          Part(2, 3, kHelloParity, ", ", 12)},
         {{3, kHelloParity, {11, 12, 10}, {}, {}, true, "Hello, world"}}},
        {"a part missing",
         {Part(1, 3, kHelloParity, "Hello", 0), Part(3, 3, kHelloParity, "world", 1)},
         {{3, kHelloParity, {0, std::nullopt, 1}, {2}, {}, false, ""}}},
        {"a part of another message under the same header",
         {Part(1, 3, kHelloParity, "Hello", 0), Part(2, 3, kHelloParity, "; ", 1),
          Part(3, 3, kHelloParity, "world", 2)},
         {{3, kHelloParity, {0, 1, 2}, {}, {}, false, ""}}},
        {"two messages of one count, mixed",
         {Part(2, 2, kAbcParity, "c", 0), Part(1, 2, kHelloParity, "Hello, ", 1),
          Part(1, 2, kAbcParity, "ab", 2), Part(2, 2, kHelloParity, "world", 3)},
         {{2, kAbcParity, {2, 0}, {}, {}, true, "abc"},
          {2, kHelloParity, {1, 3}, {}, {}, true, "Hello, world"}}},
        {"a part read twice counts once",
         {Part(1, 2, kAbcParity, "ab", 0), Part(1, 2, kAbcParity, "ab", 1),
          Part(2, 2, kAbcParity, "c", 2)},
         {{2, kAbcParity, {0, 2}, {}, {}, true, "abc"}}},
        {"two different parts at one position",
         {Part(1, 2, kAbcParity, "ab", 0), Part(1, 2, kAbcParity, "xy", 1),
          Part(2, 2, kAbcParity, "c", 2)},
         {{2, kAbcParity, {0, 2}, {}, {1}, false, ""}}},
        {"a position past the count is no part", {Part(3, 2, kAbcParity, "c", 0)}, {}},
        {"a count past 16 is no part", {Part(1, 1 << 30, kAbcParity, "c", 0)}, {}},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<JoinedMessage> joined = JoinStructuredAppend(c.Parts);
        ASSERT_EQ(joined.size(), c.Messages.size());
        for (std::size_t m = 0; m < joined.size(); ++m) {
            const Expected& e = c.Messages[m];
            EXPECT_EQ(joined[m].Count, e.Count);
            EXPECT_EQ(joined[m].Parity, e.Parity);
            EXPECT_EQ(joined[m].Parts, e.Parts);
            EXPECT_EQ(joined[m].Missing, e.Missing);
            EXPECT_EQ(joined[m].Conflicting, e.Conflicting);
            EXPECT_EQ(joined[m].Whole(), e.Whole);
            if (e.Whole) {
                EXPECT_EQ(joined[m].Text, e.Text);
            }
        }
    }
}

TEST(StructuredAppendTest, ACharacterSplitBetweenPartsReadsWhole) {
    // "café au lait" in UTF-8 split inside é (C3 A9): each part alone is no UTF-8, and read
    // as Shift-JIS its half gives a half-width katakana (ﾃ for C3, ｩ for A9).
    const int parity =
        0x63 ^ 0x61 ^ 0x66 ^ 0xC3 ^ 0xA9 ^ 0x20 ^ 0x61 ^ 0x75 ^ 0x20 ^ 0x6C ^ 0x61 ^ 0x69 ^ 0x74;
    SegmentRecord digits;
    digits.Mode = SegmentMode::Numeric;
    digits.Text = digits.Bytes = "42";
    struct SplitCase {
        const char* Name;
        std::vector<AppendPart> Parts;
        std::string Text;
    };
    const SplitCase cases[] = {
        {"one byte segment each",
         {{{1, 2, parity}, {ByteSegment("caf\xC3", "caf\uFF83")}, 0},
          {{2, 2, parity}, {ByteSegment("\xA9 au lait", "\uFF69 au lait")}, 1}},
         "café au lait"},
        {"a numeric segment before the run",
         {{{1, 2, parity ^ 0x34 ^ 0x32}, {digits, ByteSegment("caf\xC3", "caf\uFF83")}, 0},
          {{2, 2, parity ^ 0x34 ^ 0x32}, {ByteSegment("\xA9 au lait", "\uFF69 au lait")}, 1}},
         "42café au lait"},
        {"a numeric segment between: no run",
         {{{1, 2, parity ^ 0x34 ^ 0x32}, {ByteSegment("caf\xC3", "caf\uFF83"), digits}, 0},
          {{2, 2, parity ^ 0x34 ^ 0x32}, {ByteSegment("\xA9 au lait", "\uFF69 au lait")}, 1}},
         "caf\uFF8342\uFF69 au lait"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<JoinedMessage> joined = JoinStructuredAppend(c.Parts);
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_TRUE(joined[0].Whole());
        EXPECT_EQ(joined[0].Text, c.Text);
    }
}

TEST(StructuredAppendTest, AWrongParityIsToldApartFromAMissingPart) {
    const std::vector<AppendPart> wrong = {Part(1, 2, kAbcParity, "ab", 0),
                                           Part(2, 2, kAbcParity, "d", 1)};
    const JoinedMessage m = JoinStructuredAppend(wrong).front();
    EXPECT_TRUE(m.Complete());
    ASSERT_TRUE(m.ComputedParity);
    EXPECT_EQ(*m.ComputedParity, 0x61 ^ 0x62 ^ 0x64);
    EXPECT_FALSE(m.ParityHolds());

    const std::vector<AppendPart> missing = {Part(1, 2, kAbcParity, "ab", 0)};
    const JoinedMessage n = JoinStructuredAppend(missing).front();
    EXPECT_FALSE(n.Complete());
    EXPECT_FALSE(n.ComputedParity);
    EXPECT_TRUE(n.Text.empty());
}

}  // namespace
}  // namespace velmira::decoder

// Structured Append through the library, in C++ and in C: each symbol's sequence, and the join
// of a message's parts gathered from several reads. The symbols are zint's, an encoder
// independent of the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/ZintSymbols.h"
#include "velmira/Reader.h"
#include "velmira/velmira.h"

namespace velmira {
namespace {

using testing::MessageParity;

const std::string kParts[] = {"Velmira ", "reads ", "QR Code"};
const int kParity = MessageParity("Velmira reads QR Code");

// Part `index` of 3 holding `text` under `parity`, as zint writes it to a PNG.
std::string Part(const testing::ScratchDir& dir, int index, int parity, const std::string& text) {
    const std::string path =
        dir.Path() + "/part" + std::to_string(index) + "-" + std::to_string(parity) + ".png";
    EXPECT_TRUE(testing::WriteStructuredAppendPng(path, index, 3, parity, text));
    return path;
}

TEST(StructuredAppendReadTest, EachSymbolCarriesItsSequenceAndTheirJoinIsTheMessage) {
    const testing::ScratchDir dir;
    std::vector<Symbol> symbols;
    // Read last part first.
    for (const int index : {3, 1, 2}) {
        const ReadResult read = ReadFile(Part(dir, index, kParity, kParts[index - 1]));
        ASSERT_EQ(read.symbols.size(), 1u) << read.error;
        const Symbol& s = read.symbols.front();
        EXPECT_EQ(s.text, kParts[index - 1]);
        ASSERT_TRUE(s.structuredAppend);
        EXPECT_EQ(s.structuredAppend->index, index);
        EXPECT_EQ(s.structuredAppend->count, 3);
        EXPECT_EQ(s.structuredAppend->parity, kParity);
        symbols.push_back(s);
    }
    const std::vector<JoinedMessage> joined = JoinStructuredAppend(symbols);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].whole);
    EXPECT_TRUE(joined[0].parityHolds);
    EXPECT_EQ(joined[0].count, 3);
    EXPECT_EQ(joined[0].parity, kParity);
    EXPECT_EQ(joined[0].parts, (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(joined[0].text, "Velmira reads QR Code");
    EXPECT_EQ(joined[0].bytes, "Velmira reads QR Code");

    // A message short of a part, and one whose second part is another message's.
    const std::vector<Symbol> shortOne = {symbols[0], symbols[1]};
    const JoinedMessage missing = JoinStructuredAppend(shortOne).at(0);
    EXPECT_FALSE(missing.whole);
    EXPECT_EQ(missing.missing, std::vector<int>{2});
    EXPECT_EQ(missing.parts, (std::vector<int>{1, -1, 0}));
    EXPECT_EQ(missing.text, "");

    // The designed profile reads no header: its symbol stops there.
    ReadOptions designed;
    designed.profile = Profile::Designed;
    const ReadResult classic = ReadFile(Part(dir, 1, kParity, kParts[0]), designed);
    ASSERT_EQ(classic.symbols.size(), 1u) << classic.error;
    EXPECT_FALSE(classic.symbols[0].structuredAppend);
    EXPECT_FALSE(classic.symbols[0].complete);
    EXPECT_TRUE(JoinStructuredAppend(classic.symbols).empty());
}

TEST(StructuredAppendReadTest, TheCInterfaceJoinsResults) {
    const testing::ScratchDir dir;
    const std::string foreignText = "writes ";
    std::vector<velmira_result*> results;
    for (const int index : {2, 3, 1})
        results.push_back(
            velmira_read_file(Part(dir, index, kParity, kParts[index - 1]).c_str(), nullptr));
    results.push_back(velmira_read_file(Part(dir, 2, 77, foreignText).c_str(), nullptr));

    int position = 0, count = 0, parity = 0;
    ASSERT_EQ(velmira_result_structured_append(results[0], 0, &position, &count, &parity), 1);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(parity, kParity);
    EXPECT_EQ(velmira_result_structured_append(results[0], 1, &position, &count, &parity), 0);

    struct JoinCase {
        const char* Name;
        std::vector<velmira_result*> Results;
        std::vector<int> Statuses;  // of each message, in order of its first part
        std::string Text;           // of the first
    };
    const JoinCase cases[] = {
        {"the three parts",
         {results[0], results[1], results[2]},
         {VELMIRA_JOIN_WHOLE},
         "Velmira reads QR Code"},
        {"a part missing, beside a message of another parity",
         {results[3], results[1], results[2]},
         {VELMIRA_JOIN_INCOMPLETE, VELMIRA_JOIN_INCOMPLETE},
         ""},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.Name);
        velmira_joined* joined = velmira_join(c.Results.data(), c.Results.size());
        ASSERT_NE(joined, nullptr);
        ASSERT_EQ(velmira_joined_count(joined), c.Statuses.size());
        for (std::size_t m = 0; m < c.Statuses.size(); ++m)
            EXPECT_EQ(velmira_joined_status(joined, m), c.Statuses[m]) << "message " << m;
        EXPECT_EQ(velmira_joined_text(joined, 0), c.Text);
        int p = 0;
        EXPECT_EQ(velmira_joined_symbols(joined, 0, &p), 3);
        std::size_t size = 0;
        velmira_joined_bytes(joined, 0, &size);
        EXPECT_EQ(size, c.Text.size());
        velmira_joined_free(joined);
    }
    for (velmira_result* r : results)
        velmira_result_free(r);
}

TEST(StructuredAppendReadTest, AForeignPartUnderTheSameHeaderFailsTheParity) {
    const testing::ScratchDir dir;
    std::vector<Symbol> symbols;
    for (const std::string& path :
         {Part(dir, 1, kParity, kParts[0]), Part(dir, 2, kParity, "writes "),
          Part(dir, 3, kParity, kParts[2])}) {
        const ReadResult read = ReadFile(path);
        ASSERT_EQ(read.symbols.size(), 1u) << read.error;
        symbols.push_back(read.symbols.front());
    }
    const JoinedMessage m = JoinStructuredAppend(symbols).at(0);
    EXPECT_TRUE(m.missing.empty());
    EXPECT_FALSE(m.parityHolds);
    EXPECT_FALSE(m.whole);
    EXPECT_EQ(m.text, "");
}

TEST(StructuredAppendReadTest, ACharacterSplitBetweenTwoSymbolsJoinsWholeInCAndCpp) {
    // zint writes each part's bytes in byte mode as they are; a character's bytes run on from
    // the first symbol into the second, so that neither part alone reads it.
    struct Split {
        const char* Name;
        std::string First;
        std::string Second;
        std::string Text;  // UTF-8
    };
    const Split splits[] = {
        {"UTF-8 split inside \u00e9 (C3 A9)", "caf\xC3", "\xA9 au lait", "caf\xC3\xA9 au lait"},
        // 日本 in Shift-JIS: 93 FA 96 7B, split after the first lead byte.
        {"Shift-JIS split after a lead byte", "\x93", "\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
    };
    for (const Split& split : splits) {
        SCOPED_TRACE(split.Name);
        const testing::ScratchDir dir;
        const int parity = MessageParity(split.First + split.Second);
        const std::string first = dir.Path() + "/first.png";
        const std::string second = dir.Path() + "/second.png";
        ASSERT_TRUE(testing::WriteStructuredAppendPng(first, 1, 2, parity, split.First, true));
        ASSERT_TRUE(testing::WriteStructuredAppendPng(second, 2, 2, parity, split.Second, true));

        std::vector<Symbol> symbols;
        for (const std::string& path : {second, first}) {
            const ReadResult read = ReadFile(path);
            ASSERT_EQ(read.symbols.size(), 1u) << read.error;
            symbols.push_back(read.symbols.front());
        }
        ASSERT_EQ(symbols[1].segments.size(), 1u);
        EXPECT_EQ(symbols[1].segments[0].mode, Mode::Byte);
        EXPECT_EQ(symbols[1].segments[0].encoding, ByteEncoding::Auto);
        const std::vector<JoinedMessage> joined = JoinStructuredAppend(symbols);
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_TRUE(joined[0].whole);
        EXPECT_EQ(joined[0].text, split.Text);
        EXPECT_EQ(joined[0].bytes, split.First + split.Second);

        std::vector<velmira_result*> results;
        for (const std::string& path : {second, first})
            results.push_back(velmira_read_file(path.c_str(), nullptr));
        velmira_joined* c = velmira_join(results.data(), results.size());
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(velmira_joined_count(c), 1u);
        EXPECT_EQ(velmira_joined_status(c, 0), VELMIRA_JOIN_WHOLE);
        EXPECT_EQ(std::string(velmira_joined_text(c, 0)), split.Text);
        velmira_joined_free(c);
        for (velmira_result* r : results)
            velmira_result_free(r);
    }
}

}  // namespace
}  // namespace velmira

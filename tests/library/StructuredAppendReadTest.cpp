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

}  // namespace
}  // namespace velmira

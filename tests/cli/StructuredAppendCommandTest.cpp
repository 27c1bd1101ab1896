// Messages split over several symbols with Structured Append headers, written by zint (an
// encoder independent of this reader), through the command line: each part reported with its
// sequence, and --join putting the parts of a message together from one picture or a batch.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::RunDecode;
using testing::RunResult;
using testing::ScratchDir;

using testing::MessageParity;

// One symbol of a message as zint writes it: part `index` of `count`, the message's parity
// given to zint as its ID.
struct Part {
    int Index;
    int Count;
    int Parity;
    std::string Text;
};

std::string WritePart(const ScratchDir& dir, const std::string& name, const Part& part) {
    const std::string path = dir.Path() + "/" + name;
    EXPECT_TRUE(
        testing::WriteStructuredAppendPng(path, part.Index, part.Count, part.Parity, part.Text))
        << part.Index << " of " << part.Count << ": " << part.Text;
    return path;
}

// The pictures side by side on white, 40 px apart, in one PNG: the parts of a message in one
// file, in the order given.
std::string SideBySide(const ScratchDir& dir, const std::string& name,
                       const std::vector<std::string>& pictures) {
    std::vector<QImage> images;
    int width = 40;
    int height = 0;
    for (const std::string& p : pictures) {
        images.emplace_back(QString::fromStdString(p));
        width += images.back().width() + 40;
        height = std::max(height, images.back().height());
    }
    QImage page(width, height + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    int x = 40;
    for (const QImage& image : images) {
        painter.drawImage(x, 40, image);
        x += image.width() + 40;
    }
    painter.end();
    const std::string path = dir.Path() + "/" + name;
    EXPECT_TRUE(page.save(QString::fromStdString(path), "PNG"));
    return path;
}

// "Hello, world" over three symbols, and another message of three over the same count.
const std::string kHello[] = {"Hello", ", ", "world"};
const int kHelloParity = MessageParity("Hello, world");
const std::string kOther[] = {"Velmira ", "reads ", "QR Code"};
const int kOtherParity = MessageParity("Velmira reads QR Code");

std::vector<std::string> HelloParts(const ScratchDir& dir, const std::string& stem) {
    std::vector<std::string> paths;
    for (int k = 0; k < 3; ++k) {
        paths.push_back(WritePart(dir, stem + std::to_string(k + 1) + ".png",
                                  {k + 1, 3, kHelloParity, kHello[k]}));
    }
    return paths;
}

TEST(StructuredAppendCommandTest, EachPartIsReportedWithItsSequence) {
    const ScratchDir dir;
    const std::vector<std::string> parts = HelloParts(dir, "hello");
    // Reading order is left to right: parts 3, 1, 2.
    const std::string shuffled = SideBySide(dir, "shuffled.png", {parts[2], parts[0], parts[1]});

    const RunResult plain = RunDecode({shuffled});
    EXPECT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_EQ(plain.Out, "world\nHello\n, \n");
    const std::string lead = "velmira-decode: " + shuffled + ": ";
    EXPECT_EQ(plain.Err, lead + "symbol 1: part 3 of 3 of a Structured Append message (parity " +
                             std::to_string(kHelloParity) + ")\n" + lead +
                             "symbol 2: part 1 of 3 of a Structured Append message (parity " +
                             std::to_string(kHelloParity) + ")\n" + lead +
                             "symbol 3: part 2 of 3 of a Structured Append message (parity " +
                             std::to_string(kHelloParity) + ")\n");

    const RunResult one = RunDecode({"--quiet", parts[1]});
    EXPECT_EQ(one.Out, ", \n");
    EXPECT_EQ(one.Err, "");

    const RunResult js = RunDecode({"--json", shuffled});
    const json line = json::parse(js.Out);
    ASSERT_EQ(line["symbols"].size(), 3u) << js.Out;
    const int indexes[] = {3, 1, 2};
    for (std::size_t k = 0; k < 3; ++k) {
        const json& sa = line["symbols"][k]["structuredAppend"];
        EXPECT_EQ(sa, json({{"index", indexes[k]}, {"count", 3}, {"parity", kHelloParity}}));
    }

    // The designed reading stops at the header, as ever.
    const RunResult classic = RunDecode({"--classic", "--json", parts[0]});
    const json designed = json::parse(classic.Out);
    EXPECT_EQ(designed["status"], "unsupported-mode");
    EXPECT_EQ(designed["text"], "");
    EXPECT_EQ(designed["segments"].back()["indicator"], "0011");
}

TEST(StructuredAppendCommandTest, JoinPutsTheMessageTogether) {
    const ScratchDir dir;
    const std::vector<std::string> hello = HelloParts(dir, "hello");
    std::vector<std::string> other;
    for (int k = 0; k < 3; ++k) {
        other.push_back(WritePart(dir, "other" + std::to_string(k + 1) + ".png",
                                  {k + 1, 3, kOtherParity, kOther[k]}));
    }
    // Part 2 of the other message under the header of "Hello, world".
    const std::string foreign = WritePart(dir, "foreign.png", {2, 3, kHelloParity, kOther[1]});
    const std::string page = SideBySide(dir, "page.png", {hello[1], hello[2], hello[0]});
    const std::string wrongParity = std::to_string(MessageParity("Hello" + kOther[1] + "world"));

    struct JoinCase {
        const char* Name;
        std::vector<std::string> Files;
        int Exit;
        std::string Out;
        std::string Err;  // what stderr holds; empty: nothing
    };
    const std::string hp = std::to_string(kHelloParity);
    const JoinCase cases[] = {
        {"one picture, shuffled", {page}, 0, "Hello, world\n", ""},
        {"a batch, shuffled", {hello[2], hello[0], hello[1]}, 0, "Hello, world\n", ""},
        {"a part read twice", {hello[0], hello[1], hello[0], hello[2]}, 0, "Hello, world\n", ""},
        {"two messages mixed in one batch",
         {other[1], hello[2], other[0], hello[0], other[2], hello[1]},
         0,
         "Velmira reads QR Code\nHello, world\n",
         ""},
        {"a part missing",
         {hello[2], hello[0]},
         1,
         "",
         "velmira-decode: Structured Append message of 3 symbols (parity " + hp +
             "): part 2 of 3 was not read; read: " + hello[0] + " (1 of 3), " + hello[2] +
             " (3 of 3)\n"},
        {"a part of another message of the same count, under its own header",
         {hello[0], other[1], hello[2]},
         1,
         "",
         "velmira-decode: Structured Append message of 3 symbols (parity " + hp +
             "): part 2 of 3 was not read; read: " + hello[0] + " (1 of 3), " + hello[2] +
             " (3 of 3)\n" + "velmira-decode: Structured Append message of 3 symbols (parity " +
             std::to_string(kOtherParity) + "): parts 1, 3 of 3 were not read; read: " + other[1] +
             " (2 of 3)\n"},
        {"a part of another message under the same header",
         {hello[0], foreign, hello[2]},
         1,
         "",
         "velmira-decode: Structured Append message of 3 symbols (parity " + hp +
             "): its parity does not hold (its data give " + wrongParity + "); read: " + hello[0] +
             " (1 of 3), " + foreign + " (2 of 3), " + hello[2] + " (3 of 3)\n"},
        {"two different symbols for one part",
         {hello[0], foreign, hello[1], hello[2]},
         1,
         "",
         "velmira-decode: Structured Append message of 3 symbols (parity " + hp +
             "): two different symbols are part 2; read: " + hello[0] + " (1 of 3), " + foreign +
             " (2 of 3), " + hello[2] + " (3 of 3)\n"},
    };
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> args = {"--join", "--jobs", "2"};
        args.insert(args.end(), c.Files.begin(), c.Files.end());
        const RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
}

TEST(StructuredAppendCommandTest, TheParityIsOverTheDataAsStored) {
    // Numeric, Kanji and byte parts: digits count as ASCII and Kanji as its Shift-JIS pairs
    // (漢字 is 0x8ABF 0x8E9A in JIS X 0208's Shift-JIS), not as the UTF-8 of the text.
    const ScratchDir dir;
    const int parity = MessageParity("2027" + std::string("\x8A\xBF\x8E\x9A") + "abc");
    ASSERT_NE(parity, MessageParity("2027漢字abc"));
    const std::string texts[] = {"2027", "漢字", "abc"};
    std::vector<std::string> parts;
    for (int k = 0; k < 3; ++k) {
        parts.push_back(
            WritePart(dir, "mixed" + std::to_string(k + 1) + ".png", {k + 1, 3, parity, texts[k]}));
    }
    const RunResult plain = RunDecode({"--join", parts[1], parts[2], parts[0]});
    EXPECT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_EQ(plain.Out, "2027漢字abc\n");

    const RunResult raw = RunDecode({"--join", "--raw", parts[2], parts[0], parts[1]});
    EXPECT_EQ(raw.Out,
              "2027\x8A\xBF\x8E\x9A"
              "abc\n");

    const RunResult js = RunDecode({"--join", "--json", parts[2], parts[0], parts[1]});
    EXPECT_EQ(js.Exit, 0) << js.Err;
    const std::vector<std::string> lines = testing::Lines(js.Out);
    ASSERT_EQ(lines.size(), 4u) << js.Out;
    // Each file's own line as without --join, then the message's.
    EXPECT_EQ(json::parse(lines[0])["symbols"][0]["structuredAppend"]["index"], 3);
    const json joined = json::parse(lines[3]);
    ASSERT_EQ(joined.size(), 1u);
    const json expected = {
        {"count", 3},
        {"parity", parity},
        {"computedParity", parity},
        {"complete", true},
        {"parityHolds", true},
        {"missing", json::array()},
        {"conflicting", json::array()},
        {"text", "2027漢字abc"},
        {"parts",
         {{{"index", 1}, {"file", parts[0]}, {"page", nullptr}, {"symbol", 1}},
          {{"index", 2}, {"file", parts[1]}, {"page", nullptr}, {"symbol", 1}},
          {{"index", 3}, {"file", parts[2]}, {"page", nullptr}, {"symbol", 1}}}}};
    EXPECT_EQ(joined["joined"], expected);

    // Short of a part, the record says so and holds no text; stderr tells it too.
    const RunResult shortOne = RunDecode({"--join", "--json", parts[0], parts[2]});
    EXPECT_EQ(shortOne.Exit, 1);
    const json missing = json::parse(testing::Lines(shortOne.Out).back())["joined"];
    EXPECT_EQ(missing["complete"], false);
    EXPECT_EQ(missing["missing"], json::array({2}));
    EXPECT_EQ(missing["text"], nullptr);
    EXPECT_EQ(missing["computedParity"], nullptr);
    EXPECT_NE(shortOne.Err.find("part 2 of 3 was not read"), std::string::npos) << shortOne.Err;
}

TEST(StructuredAppendCommandTest, ACharacterSplitBetweenTwoSymbolsJoinsWhole) {
    // "café au lait" in UTF-8, split by its bytes inside é (C3 A9).
    const ScratchDir dir;
    const std::string utf8 = "caf\xC3\xA9 au lait";
    const int parity = MessageParity(utf8);
    const std::string first = dir.Path() + "/first.png";
    const std::string second = dir.Path() + "/second.png";
    ASSERT_TRUE(testing::WriteStructuredAppendPng(first, 1, 2, parity, "caf\xC3", true));
    ASSERT_TRUE(testing::WriteStructuredAppendPng(second, 2, 2, parity, "\xA9 au lait", true));
    const RunResult run = RunDecode({"--join", second, first});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, utf8 + "\n");
    const RunResult raw = RunDecode({"--join", "--raw", second, first});
    EXPECT_EQ(raw.Out, utf8 + "\n");
}

TEST(StructuredAppendCommandTest, JoinLeavesOtherSymbolsAsTheyAre) {
    const ScratchDir dir;
    const std::vector<std::string> hello = HelloParts(dir, "hello");
    // A symbol without the header, from zint too.
    const std::string plainPath = dir.Path() + "/plain.png";
    ASSERT_TRUE(testing::WriteZintPng(plainPath, "plain"));
    const RunResult run = RunDecode({"--join", "-H", hello[1], plainPath, hello[0], hello[2]});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, plainPath + ": plain\n" + hello[0] + ": Hello, world\n");
}

}  // namespace
}  // namespace velmira::cli

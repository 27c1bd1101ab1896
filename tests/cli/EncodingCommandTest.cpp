// velmira-decode's byte encodings and ECI headers, over symbols whose segments libqrencode
// wrote as given: the expected texts are what was encoded, or what its bytes are in the
// encoding asked for.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::EciHeader;
using testing::RunDecode;
using testing::RunDecodeWith;
using testing::Segment;

const std::string kCafe = "café";                                  // UTF-8: 63 61 66 C3 A9
const std::string kTokyo = testing::Utf8ToShiftJis("東京");        // Shift-JIS: 93 8C 8B 9E
const std::string kFourReplacements = "\uFFFD\uFFFD\uFFFD\uFFFD";  // one for each byte

// One picture file for each symbol, made once.
class Symbols {
public:
    Symbols() {
        Add("utf8", {{QR_MODE_8, kCafe}});
        Add("sjis", {{QR_MODE_8, kTokyo}});
        Add("both", {{QR_MODE_8, kCafe}, {QR_MODE_8, kTokyo}});
        Add("kanji", {{QR_MODE_KANJI, testing::Utf8ToShiftJis("漢字")}});
        Add("eci26", {EciHeader(26), {QR_MODE_8, kCafe}});
        Add("eci20", {EciHeader(20), {QR_MODE_8, kTokyo}});
        Add("eci899", {{QR_MODE_8, "AB"}, EciHeader(899), {QR_MODE_8, "CD"}});
    }
    static const Symbols& Get() {
        static const Symbols symbols;
        return symbols;
    }
    const std::string& Path(const std::string& name) const { return paths_.at(name); }

private:
    void Add(const std::string& name, const std::vector<Segment>& segments) {
        const auto symbol = testing::EncodeSegments(segments, 2, 'M');
        if (!symbol) throw std::runtime_error("libqrencode did not make " + name);
        paths_[name] =
            dir_.Write(name + ".bmp", testing::DrawSymbol(*symbol, testing::Framed(3, 4)));
    }
    testing::ScratchDir dir_;
    std::map<std::string, std::string> paths_;
};

TEST(EncodingCommandTest, ByteDataReadInTheEncodingAskedFor) {
    struct Case {
        std::string Symbol;
        std::vector<std::string> Args;
        json Text;
        json ByteEncoding;
        int Result = 1;
        json Eci = nullptr;
    };
    const Case cases[] = {
        // Shift-JIS by default, as the desktop program reads: C3 and A9 are half-width katakana.
        {"utf8", {"--classic"}, "cafﾃｩ", "shift-jis"},
        {"utf8", {"--byte-encoding", "shift-jis"}, "cafﾃｩ", "shift-jis"},
        {"utf8", {"--byte-encoding", "utf-8"}, kCafe, "utf-8"},
        {"utf8", {"--byte-encoding=iso-8859-1"}, "cafÃ©", "iso-8859-1"},
        {"utf8", {"--byte-encoding", "auto"}, kCafe, "utf-8"},
        {"sjis", {}, "東京", "shift-jis"},
        {"sjis", {"--byte-encoding", "utf-8"}, kFourReplacements, "utf-8"},
        {"sjis", {"--byte-encoding", "iso-8859-1"}, "\u0093\u008C\u008B\u009E", "iso-8859-1"},
        {"sjis", {"--byte-encoding", "auto"}, "東京", "shift-jis"},
        {"both", {"--byte-encoding", "auto"}, kCafe + "東京", "mixed"},
        {"kanji", {"--byte-encoding", "utf-8"}, "漢字", nullptr},
        // Without --eci an ECI header stops decoding, whatever it names.
        {"eci26", {"--classic"}, "", nullptr, -1},
        {"eci26", {"--eci"}, kCafe, "utf-8"},
        {"eci20", {"--eci", "--byte-encoding", "utf-8"}, "東京", "shift-jis"},
        {"eci899", {"--classic"}, "AB", "shift-jis", -1},
        {"eci899", {"--eci", "--byte-encoding", "auto"}, "AB", "shift-jis", -1, 899},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Symbol + " " + ::testing::PrintToString(c.Args));
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(Symbols::Get().Path(c.Symbol));
        const testing::RunResult run = RunDecode(args);
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const json report = json::parse(run.Out);
        EXPECT_EQ(report["status"], c.Result == 1 ? "decoded" : "unsupported-mode");
        EXPECT_EQ(report["result"], c.Result);
        EXPECT_EQ(report["text"], c.Text);
        EXPECT_EQ(report["byteEncoding"], c.ByteEncoding);
        EXPECT_EQ(report["eci"], c.Eci);
    }
}

// Text that would drive a terminal is shown as escapes there, and given byte for byte to a
// pipe or a file. The expected escapes are written out by hand from the bytes encoded.
TEST(EncodingCommandTest, ControlCharactersAreEscapedForATerminal) {
    struct Case {
        std::string Bytes;  // the byte segment libqrencode encodes
        std::string Encoding;
        std::string Text;     // what the bytes say, as UTF-8
        std::string Escaped;  // as a terminal gets it
    };
    const Case cases[] = {
        // Sets the window title, then clears the screen.
        {"\x1b]0;title\x07\x1b[2J", "utf-8", "\x1b]0;title\x07\x1b[2J",
         "\\x1b]0;title\\x07\\x1b[2J"},
        {"over\rprint\b!", "utf-8", "over\rprint\b!", "over\\rprint\\x08!"},
        {"tab\tline\nnext", "utf-8", "tab\tline\nnext", "tab\\tline\\nnext"},
        {"C:\\dir\x7f", "utf-8", "C:\\dir\x7f", "C:\\\\dir\\x7f"},
        // 0x9B in ISO-8859-1 is U+009B, CSI to some terminals.
        {"\x9b"
         "2J",
         "iso-8859-1",
         "\u009b"
         "2J",
         "\\u009b2J"},
        {kCafe, "utf-8", kCafe, kCafe},
    };
    const testing::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Escaped);
        const auto symbol = testing::EncodeSegments({{QR_MODE_8, c.Bytes}}, 2, 'M');
        ASSERT_TRUE(symbol);
        const std::string path =
            dir.Write("symbol.bmp", testing::DrawSymbol(*symbol, testing::Framed(3, 4)));
        const std::vector<std::string> read{"--byte-encoding", c.Encoding, path};
        const auto with = [&](std::vector<std::string> options) {
            options.insert(options.end(), read.begin(), read.end());
            return options;
        };
        // A pipe or a file keeps the bytes, so that $(velmira-decode FILE) is the text.
        EXPECT_EQ(RunDecode(read).Out, c.Text + "\n");
        EXPECT_EQ(RunDecode(with({"--escape"})).Out, c.Escaped + "\n");
        EXPECT_NE(RunDecode(with({"--escape", "--explain"})).Out.find(": " + c.Escaped + "\n"),
                  std::string::npos);
        // JSON escapes by its own rules, and --escape leaves it alone.
        EXPECT_EQ(json::parse(RunDecode(with({"--escape", "--json"})).Out)["text"], c.Text);
    }

    // Standard output on a terminal gets the escapes without being asked.
    const auto title = testing::EncodeSegments({{QR_MODE_8, cases[0].Bytes}}, 2, 'M');
    ASSERT_TRUE(title);
    const std::string path =
        dir.Write("title.bmp", testing::DrawSymbol(*title, testing::Framed(3, 4)));
    testing::Streams terminal;
    terminal.Out = testing::Streams::Target::Terminal;
    const testing::RunResult run = RunDecodeWith({"--byte-encoding", "utf-8", path}, terminal);
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Out, cases[0].Escaped + "\n");
}

// A file name in a message on standard error is escaped as the text is.
TEST(EncodingCommandTest, FileNamesInMessagesAreEscapedForATerminal) {
    const testing::ScratchDir dir;
    const std::string name = dir.Write("clear\x1b[2J\x9b.txt", {'n', 'o', '\n'});
    const std::string escaped = "velmira-decode: " + dir.Path() + "/clear\\x1b[2J\\x9b.txt: ";
    const std::string raw = "velmira-decode: " + name + ": ";
    EXPECT_TRUE(RunDecode({name}).Err.starts_with(raw));
    EXPECT_TRUE(RunDecode({"--escape", name}).Err.starts_with(escaped));
    testing::Streams terminal;
    terminal.Err = testing::Streams::Target::Terminal;
    const testing::RunResult run = RunDecodeWith({name}, terminal);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_TRUE(run.Err.starts_with(escaped)) << run.Err;
    // And so in the batch's own messages.
    const std::string empty = dir.Path() + "/empty\x1b[2J";
    std::filesystem::create_directory(empty);
    EXPECT_EQ(RunDecode({"--escape", empty}).Err,
              "velmira-decode: " + dir.Path() + "/empty\\x1b[2J: no picture in the directory\n");
}

}  // namespace
}  // namespace velmira::cli

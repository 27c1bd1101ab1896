// velmira-decode's byte encodings and ECI headers, over symbols whose segments libqrencode
// wrote as given: the expected texts are what was encoded, or what its bytes are in the
// encoding asked for.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::EciHeader;
using testing::RunDecode;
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
        paths_[name] = dir_.Write(name + ".bmp", testing::RenderSymbolBmp(*symbol, 3, 4));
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
        {"utf8", {}, "cafﾃｩ", "shift-jis"},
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
        {"eci26", {}, "", nullptr, -1},
        {"eci26", {"--eci"}, kCafe, "utf-8"},
        {"eci20", {"--eci", "--byte-encoding", "utf-8"}, "東京", "shift-jis"},
        {"eci899", {}, "AB", "shift-jis", -1},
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

}  // namespace
}  // namespace velmira::cli

// Pictures that hold more than one symbol, or a symbol that is not alone, through the command
// line: the profiles and locators it offers, what each report says of every symbol, and what
// a person is told when nothing is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"
#include "tests/support/UnreadPictures.h"

namespace velmira::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::Canvas;
using testing::RunDecode;
using testing::RunResult;
using testing::ScratchDir;
using testing::Symbol;

constexpr testing::Rgb kInk{20, 20, 20};

// Lines of word-like dark blocks, as text beside a symbol shows to a locator: 3 px strokes,
// 8 px high, gaps between words, 16 px a line.
void Text(Canvas& canvas, int x0, int y0, int x1, int lines) {
    for (int line = 0; line < lines; ++line) {
        const int top = y0 + 16 * line;
        for (int x = x0; x < x1; ++x) {
            const int inWord = (x - x0) % 47;  // words of 40 px and gaps of 7
            if (inWord >= 40 || (x - x0) % 5 >= 3) continue;
            for (int y = top; y < top + 8; ++y)
                canvas.Set(x, y, kInk);
        }
    }
}

struct Drawn {
    std::string Text;
    Symbol Encoded;
    testing::Placement Where;
    // The corners in picture pixels: top-left, top-right, bottom-right, bottom-left of the
    // symbol's own orientation, from where it was drawn.
    std::vector<std::array<double, 2>> Corners;
};

Drawn Place(const std::string& text, int version, char level, double left, double top, double pitch,
            int turn = 0, testing::Polarity shade = testing::Polarity::DarkOnLight) {
    Drawn d{text, testing::EncodeString(text, version, level).value(), {}, {}};
    d.Where.Left = left;
    d.Where.Top = top;
    d.Where.Pitch = pitch;
    d.Where.QuietModules = 4;
    d.Where.TurnDegrees = turn;
    d.Where.Shade = shade;
    const double side = d.Encoded.Width * pitch;
    const std::array<double, 2> tl{left, top}, tr{left + side, top}, br{left + side, top + side},
        bl{left, top + side};
    // Turned clockwise, the symbol's own top-left corner moves to the next picture corner.
    const std::array<std::array<double, 2>, 4> clockwise{tl, tr, br, bl};
    const int steps = turn / 90;
    for (int k = 0; k < 4; ++k)
        d.Corners.push_back(clockwise[static_cast<std::size_t>((k + steps) % 4)]);
    return d;
}

struct Page {
    std::vector<Drawn> Symbols;  // in reading order
    std::vector<std::uint8_t> Bmp;
};

// A page of text and rules with three symbols: two on one line, the right one higher, and
// one below them; the symbols in reading order.
const Page& ThreeSymbolPage() {
    static const Page page = [] {
        Page p;
        p.Symbols.push_back(Place("FIRST ON THE LINE", 2, 'M', 40, 70, 4));
        p.Symbols.push_back(Place("café au lait, second", 3, 'L', 380, 50, 3));
        p.Symbols.push_back(Place("https://example.org/third/below", 3, 'M', 150, 300, 3.5));
        Canvas canvas(640, 480);
        Text(canvas, 20, 10, 620, 2);
        for (int x = 20; x < 620; ++x) {
            canvas.Set(x, 44, kInk);
            canvas.Set(x, 45, kInk);
        }
        Text(canvas, 190, 80, 360, 8);
        Text(canvas, 20, 440, 620, 2);
        for (const Drawn& d : p.Symbols)
            testing::DrawSymbol(canvas, d.Encoded, d.Where);
        p.Bmp = canvas.Bmp24();
        return p;
    }();
    return page;
}

std::vector<json> JsonLines(const std::string& out) {
    std::vector<json> lines;
    for (const std::string& line : testing::Lines(out))
        lines.push_back(json::parse(line));
    return lines;
}

json JsonOf(const std::vector<std::string>& args) {
    const RunResult run = RunDecode(args);
    const std::vector<json> lines = JsonLines(run.Out);
    EXPECT_EQ(lines.size(), 1u) << run.Out << run.Err;
    return lines.empty() ? json() : lines.front();
}

TEST(MultiSymbolCommandTest, PlainModePrintsOneLineASymbolInReadingOrder) {
    const ScratchDir dir;
    const std::string path = dir.Write("page.bmp", ThreeSymbolPage().Bmp);
    const RunResult run = RunDecode({path});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    std::string expected;
    for (const Drawn& d : ThreeSymbolPage().Symbols)
        expected += d.Text + "\n";
    EXPECT_EQ(run.Out, expected);
}

// Every key of every symbol of the page, each from libqrencode's symbol or from where it was
// drawn; the file's own keys describe the first symbol.
TEST(MultiSymbolCommandTest, JsonDescribesEverySymbolOfThePage) {
    const ScratchDir dir;
    const std::string path = dir.Write("page.bmp", ThreeSymbolPage().Bmp);
    const json line = JsonOf({"--json", path});
    const std::vector<Drawn>& drawn = ThreeSymbolPage().Symbols;
    ASSERT_EQ(line["symbolCount"], drawn.size()) << line;
    ASSERT_EQ(line["symbols"].size(), drawn.size()) << line;
    // Byte data read as the full profile reads it: UTF-8 beyond ASCII as UTF-8, else Shift-JIS.
    const json byteEncodings[] = {nullptr, "utf-8", "shift-jis"};
    for (std::size_t k = 0; k < drawn.size(); ++k) {
        const Drawn& d = drawn[k];
        const json& s = line["symbols"][k];
        SCOPED_TRACE(d.Text);
        struct Key {
            const char* Name;
            json Want;
        };
        const Key keys[] = {
            {"status", "decoded"},
            {"result", 1},
            {"text", d.Text},
            {"version", d.Encoded.Version},
            {"ecLevel", std::string(1, d.Encoded.FormatLevel)},
            {"maskPattern", d.Encoded.FormatMask},
            {"byteEncoding", byteEncodings[k]},
            {"eci", nullptr},
            {"structuredAppend", nullptr},
            {"sampling", "anywhere"},
            {"orientation", 0},
            {"reflectance", "normal"},
            {"mirrored", false},
            {"cutByEdge", false},
            {"locator", "anywhere"},
            {"verification", "intact"},
            {"unverifiedText", nullptr},
            {"symbolType", "QR"},
            {"versionName", std::to_string(d.Encoded.Version)},
        };
        for (const Key& key : keys)
            EXPECT_EQ(s[key.Name], key.Want) << key.Name;
        EXPECT_EQ(s["integrity"]["intact"], true);
        ASSERT_TRUE(s["modulePitch"].is_array());
        EXPECT_NEAR(s["modulePitch"][0].get<double>(), d.Where.Pitch, 0.05 * d.Where.Pitch);
        EXPECT_NEAR(s["modulePitch"][1].get<double>(), d.Where.Pitch, 0.05 * d.Where.Pitch);
        std::string segmentTexts;
        for (const json& segment : s["segments"])
            segmentTexts += segment["text"].get<std::string>();
        EXPECT_EQ(segmentTexts, d.Text);
        ASSERT_EQ(s["position"].size(), 4u);
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_NEAR(s["position"][c][0].get<double>(), d.Corners[c][0], 1.0) << "corner " << c;
            EXPECT_NEAR(s["position"][c][1].get<double>(), d.Corners[c][1], 1.0) << "corner " << c;
        }
        // A symbol has exactly these keys.
        EXPECT_EQ(s.size(), std::size(keys) + 4) << s;
    }
    for (const char* key :
         {"status", "result", "text", "version", "ecLevel", "maskPattern", "byteEncoding", "eci",
          "sampling", "modulePitch", "segments", "integrity"}) {
        EXPECT_EQ(line[key], line["symbols"][0][key]) << key;
    }
    EXPECT_EQ(line["error"], nullptr);
}

// The designed profile reads the page as the designed reader does, whatever that gives; the
// exact locator alone, in the full profile, reads none of its symbols either, and where the
// designed reader rejects the page's box it finds no symbol there.
TEST(MultiSymbolCommandTest, ClassicAndTheExactLocatorReadThePageAsTheDesignedReader) {
    const ScratchDir dir;
    const std::vector<std::uint8_t>& bmp = ThreeSymbolPage().Bmp;
    const std::string path = dir.Write("page.bmp", bmp);
    decoder::RecordingMessageBox messages;
    decoder::ModuleAnalyzeImage designed(messages, decoder::ReadOptions::Designed());
    std::string kind;
    std::string detail;
    std::string reason;  // the detail without the stage, as a person is told it
    std::int16_t result = 0;
    try {
        result = designed.AnalyzeBitmap(bmp);
    } catch (const decoder::DecodeError& e) {
        kind = decoder::KindName(e.Kind());
        detail = std::string(StageName(e.Stage())) + ": " + e.Detail();
        reason = e.Detail();
    }
    ASSERT_NE(result, decoder::kResultDecoded) << "the page is read by the exact locator";
    for (const std::vector<std::string>& chosen :
         {std::vector<std::string>{"--classic"}, std::vector<std::string>{"--locate", "exact"},
          std::vector<std::string>{"--locate=exact", "--classic"}}) {
        SCOPED_TRACE(::testing::PrintToString(chosen));
        std::vector<std::string> args{"--json", "--direct"};
        args.insert(args.end(), chosen.begin(), chosen.end());
        args.push_back(path);
        const json line = JsonOf(args);
        EXPECT_EQ(line["symbolCount"], kind.empty() && result != decoder::kResultRejected ? 1 : 0);
        const bool full = std::ranges::find(chosen, "--classic") == chosen.end();
        if (full && kind.empty() && result == decoder::kResultRejected) {
            EXPECT_EQ(line["status"], "error");
            EXPECT_EQ(line["title"], nullptr);
            EXPECT_EQ(line["message"], nullptr);
            EXPECT_EQ(line["error"]["message"], "no QR Code symbol found");
        } else if (kind.empty()) {
            EXPECT_EQ(line["result"], result);
            EXPECT_EQ(line["error"], nullptr);
            if (!messages.Shown.empty()) {
                EXPECT_EQ(line["title"], messages.Shown.back().Title);
            }
        } else {
            EXPECT_EQ(line["error"]["kind"], kind);
            EXPECT_EQ(line["error"]["detail"], detail);
        }
        for (const json& s : line["symbols"])
            EXPECT_EQ(s["locator"], "exact");
    }
    // Under --classic the plain report is the designed reader's too: no person's words first.
    // Its box of every dark pixel is no symbol's: nothing there, for that locator.
    const RunResult plain = RunDecode({"--classic", "--direct", path});
    EXPECT_EQ(plain.Exit, 3) << plain.Err;
    if (!kind.empty()) {
        EXPECT_EQ(plain.Err, "velmira-decode: " + path + ": " + kind + ": " + reason + "\n");
    }
}

// A symbol alone reads through the exact locator under auto, and through the anywhere
// locator when that is the one asked for; turned and light on dark, only the anywhere one
// reads it, and says how it lay.
TEST(MultiSymbolCommandTest, EachLocatorSaysWhichReadTheSymbol) {
    const ScratchDir dir;
    struct Case {
        const char* Name;
        Drawn Symbol;
        std::vector<std::string> Args;
        const char* Locator;
        int Orientation;
        const char* Reflectance;
    };
    const Drawn upright = Place("ALONE IN ITS PICTURE", 2, 'Q', 16, 16, 4);
    const Drawn turned = Place("TURNED A QUARTER", 2, 'M', 20, 20, 4, 90);
    const Drawn reversed =
        Place("LIGHT ON DARK", 1, 'M', 20, 20, 5, 0, testing::Polarity::LightOnDark);
    const std::vector<Case> cases = {
        {"upright, auto", upright, {}, "exact", 0, "normal"},
        {"upright, exact", upright, {"--locate", "exact"}, "exact", 0, "normal"},
        {"upright, anywhere", upright, {"--locate", "anywhere"}, "anywhere", 0, "normal"},
        {"turned, auto", turned, {}, "anywhere", 90, "normal"},
        {"turned, anywhere after --classic",
         turned,
         {"--classic", "--locate=anywhere"},
         "anywhere",
         90,
         "normal"},
        {"light on dark, auto", reversed, {}, "anywhere", 0, "reversed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::Placement where = c.Symbol.Where;
        const std::string path =
            dir.Write(std::string(c.Name) + ".bmp", testing::DrawSymbol(c.Symbol.Encoded, where));
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(path);
        const json line = JsonOf(args);
        EXPECT_EQ(line["text"], c.Symbol.Text) << line;
        ASSERT_EQ(line["symbolCount"], 1) << line;
        const json& s = line["symbols"][0];
        EXPECT_EQ(s["locator"], c.Locator);
        EXPECT_EQ(s["orientation"], c.Orientation);
        EXPECT_EQ(s["reflectance"], c.Reflectance);
        for (std::size_t k = 0; k < 4; ++k) {
            EXPECT_NEAR(s["position"][k][0].get<double>(), c.Symbol.Corners[k][0], 1.0) << k;
            EXPECT_NEAR(s["position"][k][1].get<double>(), c.Symbol.Corners[k][1], 1.0) << k;
        }
    }
    // The designed reader reads neither the turned nor the reversed symbol.
    for (const Drawn& d : {turned, reversed}) {
        const std::string path = dir.Write("classic.bmp", testing::DrawSymbol(d.Encoded, d.Where));
        const json line = JsonOf({"--json", "--classic", path});
        EXPECT_NE(line["text"], d.Text);
    }
}

// Explicit options override the profile's defaults for them, before or after it.
TEST(MultiSymbolCommandTest, OptionsOverrideTheProfileInEitherOrder) {
    const ScratchDir dir;
    const Drawn cafe = Place("café", 1, 'M', 12, 12, 3);
    const std::string path = dir.Write("cafe.bmp", testing::DrawSymbol(cafe.Encoded, cafe.Where));
    struct Case {
        std::vector<std::string> Args;
        std::string Text;
    };
    const Case cases[] = {
        {{}, "café"},
        {{"--classic"}, "cafﾃｩ"},  // Shift-JIS: C3 and A9 are half-width katakana
        {{"--byte-encoding", "shift-jis"}, "cafﾃｩ"},
        {{"--classic", "--byte-encoding", "auto"}, "café"},
        {{"--byte-encoding", "auto", "--classic"}, "café"},
        {{"--byte-encoding=utf-8", "--classic"}, "café"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        args.push_back(path);
        EXPECT_EQ(JsonOf(args)["text"], c.Text);
    }
    const RunResult bad = RunDecode({"--locate", "everywhere", path});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_NE(bad.Err.find("unknown locator 'everywhere'"), std::string::npos) << bad.Err;
}

// Three finder-like squares in a right angle with nothing readable between them.
std::vector<std::uint8_t> FindersAlone() {
    Canvas canvas(200, 200);
    const int pitch = 4;
    const auto finder = [&](int left, int top) {
        for (int v = 0; v < 7; ++v) {
            for (int u = 0; u < 7; ++u) {
                const bool ring = u == 0 || v == 0 || u == 6 || v == 6;
                const bool core = u >= 2 && u <= 4 && v >= 2 && v <= 4;
                if (!ring && !core) continue;
                for (int y = 0; y < pitch; ++y) {
                    for (int x = 0; x < pitch; ++x)
                        canvas.Set(left + u * pitch + x, top + v * pitch + y, kInk);
                }
            }
        }
    };
    finder(40, 40);
    finder(40 + 18 * pitch, 40);
    finder(40, 40 + 18 * pitch);
    return canvas.Bmp24();
}

// When nothing is read the report says so in a person's words, the machine's fields beside.
// Three finders alone leave both format copies light, beyond correction: under auto the
// exact locator's symbol is damaged, where the designed reader reads the first copy as it
// stands.
TEST(MultiSymbolCommandTest, NothingReadIsSaidInAPersonsWords) {
    const ScratchDir dir;
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        std::vector<std::string> Args;
        std::string Message;
        int Exit;  // 3: nothing there that could be a symbol
    };
    const std::string notFound = "no QR Code symbol found";
    const std::string damaged = "a QR Code symbol was found but it is damaged beyond correction";
    const Case cases[] = {
        {"blank", Canvas(100, 100).Bmp24(), {}, notFound, 3},
        {"blank, anywhere", Canvas(100, 100).Bmp24(), {"--locate", "anywhere"}, notFound, 3},
        {"blank, exact", Canvas(100, 100).Bmp24(), {"--locate", "exact"}, notFound, 3},
        {"three finders alone", FindersAlone(), {"--locate", "anywhere"}, damaged, 1},
        {"three finders alone, auto", FindersAlone(), {}, damaged, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Write(std::string(c.Name) + ".bmp", c.Bmp);
        const auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            args.push_back(path);
            return args;
        };
        // In plain words alone; the kind and the stage only for --explain.
        const RunResult plain = RunDecode(with({}));
        EXPECT_EQ(plain.Exit, c.Exit);
        EXPECT_EQ(plain.Out, "");
        EXPECT_EQ(plain.Err, "velmira-decode: " + path + ": " + c.Message + "\n");
        const json line = JsonOf(with({"--json"}));
        EXPECT_EQ(line["status"], "error");
        EXPECT_EQ(line["symbols"], json::array());
        EXPECT_EQ(line["symbolCount"], 0);
        ASSERT_TRUE(line["error"].is_object()) << line;
        EXPECT_EQ(line["error"]["message"], c.Message) << line;
        EXPECT_FALSE(line["error"]["kind"].get<std::string>().empty());
        EXPECT_FALSE(line["error"]["detail"].get<std::string>().empty());
        const RunResult explained = RunDecode(with({"--explain"}));
        EXPECT_NE(explained.Out.find("  result: " + c.Message + " ("), std::string::npos)
            << explained.Out;
        EXPECT_TRUE(explained.Err.starts_with("velmira-decode: " + path + ": " + c.Message + " (" +
                                              line["error"]["kind"].get<std::string>() + ": " +
                                              line["error"]["detail"].get<std::string>() + ")\n"))
            << explained.Err;
    }
    // The finders' candidate is listed as dropped, with why, after what each locator made of
    // the picture.
    const std::string finders = dir.Path() + "/three finders alone.bmp";
    const RunResult explained = RunDecode({"--explain", "--locate", "anywhere", finders});
    EXPECT_NE(explained.Out.find("  dropped: candidate at (40.0, 40.0)"), std::string::npos)
        << explained.Out;
    // Finders 18 modules apart bound version 2; light format modules, unmasked, lead with the
    // level indicator 10, H (ISO/IEC 18004 Table 12).
    const RunResult autoExplained = RunDecode({"--explain", finders});
    EXPECT_NE(autoExplained.Out.find("\n  tried: exact locator: version 2-H: both copies of the "
                                     "format information lie more than 3 bits from a codeword\n"
                                     "  tried: anywhere locator: 3 finder patterns, 1 candidate, "
                                     "none read\n  tried: exact locator: on the scaled grid: the "
                                     "box of the dark pixels rejected: サイズ異常: モジュール数が"
                                     "異常です\n  tried: photo locator: 3 finder patterns, "
                                     "1 candidate, none read\n  dropped: candidate at (40.0, 40.0)"),
              std::string::npos)
        << autoExplained.Out;
    const json classicLine = JsonOf({"--json", "--classic", finders});
    EXPECT_NE(classicLine["result"], nullptr);
    EXPECT_EQ(classicLine["integrity"]["intact"], false);
    EXPECT_EQ(classicLine["integrity"]["format"]["firstValid"], false);
    EXPECT_EQ(classicLine["integrity"]["format"]["secondValid"], false);
}

// Pictures in which a person may see a symbol, or none, and nothing verifies: the full
// profile finds no symbol there and says so, with nothing of the designed warning; --classic
// keeps the designed rejection of their box of dark pixels.
TEST(MultiSymbolCommandTest, APictureWithoutASymbolIsNoSymbolFoundInTheFullProfile) {
    const Symbol s = testing::Encode("https://example.org/velmira/unread", 3, 'M');
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Picture;
    };
    const Case cases[] = {
        {"text only", testing::TextOnlyPicture()},
        {"blurred", testing::BlurredSymbolPicture(s, 4, 2)},
    };
    const ScratchDir dir;
    const std::string notFound = "no QR Code symbol found";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Write(std::string(c.Name) + ".bmp", c.Picture);
        const RunResult plain = RunDecode({path});
        EXPECT_EQ(plain.Exit, 3);
        EXPECT_EQ(plain.Out, "");
        EXPECT_EQ(plain.Err, "velmira-decode: " + path + ": " + notFound + "\n");
        const json line = JsonOf({"--json", path});
        EXPECT_EQ(line["status"], "error");
        EXPECT_EQ(line["result"], nullptr);
        EXPECT_EQ(line["title"], nullptr);
        EXPECT_EQ(line["message"], nullptr);
        ASSERT_TRUE(line["error"].is_object()) << line;
        EXPECT_EQ(line["error"]["kind"], "no-finder");
        EXPECT_EQ(line["error"]["message"], notFound);
        // What each locator made of it, the designed rejection among it.
        const RunResult explained = RunDecode({"--explain", path});
        EXPECT_EQ(explained.Exit, 3);
        EXPECT_NE(explained.Out.find("\n  tried: exact locator: the box of the dark pixels "
                                     "rejected: 形状異常: 縦横のサイズが異なります\n  tried: "
                                     "anywhere locator: "),
                  std::string::npos)
            << explained.Out;
        EXPECT_NE(explained.Out.find("  result: " + notFound + " ("), std::string::npos)
            << explained.Out;

        const RunResult classic = RunDecode({"--classic", path});
        EXPECT_EQ(classic.Exit, 3);
        EXPECT_EQ(classic.Err, "velmira-decode: " + path +
                                   ": abnormal shape: the width and the height differ\n");
        const json designed = JsonOf({"--json", "--classic", path});
        EXPECT_EQ(designed["status"], "rejected");
        EXPECT_EQ(designed["result"], 0);
        EXPECT_EQ(designed["title"], "形状異常");
        EXPECT_EQ(designed["message"], "縦横のサイズが異なります");
        EXPECT_EQ(designed["error"], nullptr);
    }
}

// A symbol turned by a few degrees reads in the full profile through the photo locator, with
// its perspective sampling; --classic keeps the designed rejection of its box of dark pixels.
TEST(MultiSymbolCommandTest, ATurnedSymbolReadsThroughThePhotoLocator) {
    const std::string text = "https://example.org/velmira/unread";
    const ScratchDir dir;
    const std::string path =
        dir.Write("turned by 7 degrees.bmp",
                  testing::TurnedSymbolPicture(testing::Encode(text, 3, 'M'), 7, 4));
    const RunResult plain = RunDecode({path});
    EXPECT_EQ(plain.Exit, 0);
    EXPECT_EQ(plain.Out, text + "\n");
    const json line = JsonOf({"--json", path});
    ASSERT_EQ(line["symbols"].size(), 1u) << line;
    EXPECT_EQ(line["symbols"][0]["locator"], "photo");
    EXPECT_EQ(line["symbols"][0]["sampling"], "perspective");
    EXPECT_EQ(line["symbols"][0]["version"], 3);
    const RunResult classic = RunDecode({"--classic", path});
    EXPECT_EQ(classic.Exit, 3);
    EXPECT_EQ(classic.Err,
              "velmira-decode: " + path + ": abnormal shape: the width and the height differ\n");
}

// --explain lists each symbol where it lies, and a damaged one beside them as dropped with
// the blocks that are not codewords.
TEST(MultiSymbolCommandTest, ExplainListsEverySymbolAndTheDroppedCandidates) {
    const ScratchDir dir;
    const Drawn good = Place("READ BESIDE A DAMAGED ONE", 2, 'L', 30, 30, 4);
    Drawn damaged = Place("DAMAGED BEYOND ITS CORRECTION", 2, 'L', 250, 30, 4);
    // Level L corrects 7 codewords of 44: invert a band of data modules at the bottom right,
    // far more than that, but off the finder, timing and format modules.
    for (int row = 9; row < damaged.Encoded.Width; ++row) {
        for (int col = 9; col < damaged.Encoded.Width; ++col) {
            if (col >= 16 && col <= 20 && row >= 16 && row <= 20) continue;  // alignment
            auto& cell =
                damaged.Encoded.Dark[static_cast<std::size_t>(row) * damaged.Encoded.Width + col];
            if ((row + col) % 3 == 0) cell = cell ? 0 : 1;
        }
    }
    Canvas canvas(420, 200);
    testing::DrawSymbol(canvas, good.Encoded, good.Where);
    testing::DrawSymbol(canvas, damaged.Encoded, damaged.Where);
    const std::string path = dir.Write("damaged.bmp", canvas.Bmp24());

    const RunResult run = RunDecode({"--explain", path});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_TRUE(run.Out.starts_with(path + "\n  version 2, level L, mask ")) << run.Out;
    EXPECT_NE(run.Out.find("  at (30.0, 30.0) (130.0, 30.0) (130.0, 130.0) (30.0, 130.0), "
                           "orientation 0, normal, anywhere locator\n"),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("  dropped: candidate at (250"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("version 2-L"), std::string::npos) << run.Out;
    // Corrected by default, the damaged one is beyond correction; read as it stands, its
    // blocks are no codewords. Its text shows neither way.
    EXPECT_NE(run.Out.find("block 1 of 1 beyond correction"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("  result: decoded: " + good.Text + "\n"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Out.find(damaged.Text), std::string::npos) << run.Out;
    const RunResult asItStands = RunDecode({"--explain", "--no-correct", path});
    EXPECT_EQ(asItStands.Exit, 0) << asItStands.Err;
    EXPECT_NE(asItStands.Out.find("not codewords"), std::string::npos) << asItStands.Out;
    EXPECT_EQ(asItStands.Out.find(damaged.Text), std::string::npos) << asItStands.Out;

    const ScratchDir pageDir;
    const std::string page = pageDir.Write("page.bmp", ThreeSymbolPage().Bmp);
    const RunResult three = RunDecode({"--explain", page});
    for (std::size_t k = 0; k < ThreeSymbolPage().Symbols.size(); ++k) {
        const Drawn& d = ThreeSymbolPage().Symbols[k];
        EXPECT_NE(
            three.Out.find("  symbol " + std::to_string(k + 1) + " of 3: version " +
                           std::to_string(d.Encoded.Version) + ", level " + d.Encoded.FormatLevel),
            std::string::npos)
            << three.Out;
        EXPECT_NE(three.Out.find("    result: decoded: " + d.Text + "\n"), std::string::npos)
            << three.Out;
    }
}

// The annotated page is one picture holding every symbol, itself readable in reading order.
TEST(MultiSymbolCommandTest, AnnotateDrawsOnePictureOfThePage) {
    const ScratchDir dir;
    const std::string path = dir.Write("page.bmp", ThreeSymbolPage().Bmp);
    const std::string out = dir.Path() + "/annotated";
    const RunResult run = RunDecode({"--annotate", out, path});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(out)) {
        if (entry.is_regular_file()) written.push_back(entry.path().string());
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].ends_with("page.bmp.annotated.png")) << written[0];
    const RunResult back = RunDecode({written[0]});
    EXPECT_EQ(back.Exit, 0) << back.Err;
    std::string expected;
    for (const Drawn& d : ThreeSymbolPage().Symbols)
        expected += d.Text + "\n";
    EXPECT_EQ(back.Out, expected);
}

}  // namespace
}  // namespace velmira::cli

// rMQR symbols (ISO/IEC 23941) made by zint, read through the command line: at several scales,
// turned, mirrored and reversed, beside a QR Code symbol, and what JSON says of each.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::RunDecode;
using testing::ScratchDir;

struct ZintCase {
    const char* Text;
    int Version;
    char Level;
    double Scale;  // zint's: 2 × Scale pixels a module
    int Rotate;
    bool QuietZone;  // zint draws none unless asked
    const char* VersionName;
};

// From 1.5 px a module (zint's scale 0.75, its modules 1 and 2 px by turns) up; below 2 px a
// module the finder pattern needs its quiet zone to be seen.
const ZintCase kZintCases[] = {
    {"R7X43", 1, 'M', 0.75, 0, true, "R7x43"},
    {"Rectangular 2027", 5, 'H', 1, 90, false, "R7x139"},
    {"1234567890123", 11, 'M', 2, 180, false, "R11x27"},
    {"rMQR bytes, a little longer", 20, 'M', 1.5, 270, false, "R13x77"},
    {"HIGH LEVEL 0123456789", 26, 'H', 1, 0, true, "R15x99"},
    {"THE LARGEST SIZE OF RMQR HOLDS 361 DIGITS", 32, 'H', 3, 90, false, "R17x139"},
    {"9 rows", 8, 'H', 0.75, 180, true, "R9x77"},
    {"SEVENTEEN", 28, 'M', 0.75, 90, true, "R17x43"},
};

TEST(RmqrCommandTest, ZintPicturesReadAtEveryScaleAndTurn) {
    const ScratchDir dir;
    for (const ZintCase& c : kZintCases) {
        SCOPED_TRACE(c.VersionName);
        const auto png =
            testing::RmqrPng(c.Text, c.Version, c.Level, c.Scale, c.Rotate, c.QuietZone);
        ASSERT_TRUE(png.has_value());
        const std::string path = dir.Write(std::string(c.VersionName) + ".png", *png);
        const auto plain = RunDecode({path});
        EXPECT_EQ(plain.Exit, 0) << plain.Err;
        EXPECT_EQ(plain.Out, std::string(c.Text) + "\n");
        const auto run = RunDecode({"--json", path});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const json line = json::parse(run.Out);
        EXPECT_EQ(line["symbolType"], "rMQR");
        EXPECT_EQ(line["versionName"], c.VersionName);
        EXPECT_EQ(line["version"], c.Version);
        EXPECT_EQ(line["ecLevel"], std::string(1, c.Level));
        ASSERT_EQ(line["symbols"].size(), 1u);
        const json& symbol = line["symbols"][0];
        EXPECT_EQ(symbol["symbolType"], "rMQR");
        EXPECT_EQ(symbol["versionName"], c.VersionName);
        EXPECT_EQ(symbol["orientation"], c.Rotate);
        EXPECT_EQ(symbol["mirrored"], false);
        EXPECT_EQ(symbol["integrity"]["intact"], true);
        EXPECT_NEAR(symbol["modulePitch"][0].get<double>(), 2 * c.Scale, 0.05 * c.Scale);
    }
}

// An ECI header (mode indicator 111) names the character set of the byte data after it, as in
// QR Code: the full profile follows it; zint writes the text in that set.
TEST(RmqrCommandTest, AnEciHeaderSetsTheByteEncoding) {
    struct Case {
        const char* Text;
        int Eci;
        const char* Encoding;  // of the byte segments; none where zint chose Kanji mode
    };
    const Case cases[] = {
        {"h\u00e9llo, ECI", 26, "utf-8"},
        {"caf\u00e9 cr\u00e8me", 3, "iso-8859-1"},
        {"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8", 20, nullptr},
    };
    const ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Eci);
        const auto png = testing::RmqrPng(c.Text, 20, 'M', 2, 0, false, c.Eci);
        ASSERT_TRUE(png.has_value());
        const auto run = RunDecode({"--json", dir.Write("eci.png", *png)});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const json line = json::parse(run.Out);
        EXPECT_EQ(line["text"], c.Text);
        if (c.Encoding != nullptr) {
            EXPECT_EQ(line["byteEncoding"], c.Encoding);
        } else {
            EXPECT_EQ(line["byteEncoding"], nullptr);
        }
    }
}

struct DrawnCase {
    int Version;
    double Pitch;
    int Turn;
    bool Mirrored;
    testing::Polarity Shade;
};

const DrawnCase kDrawnCases[] = {
    {3, 2.5, 0, true, testing::Polarity::DarkOnLight},
    {14, 4, 90, true, testing::Polarity::DarkOnLight},
    {22, 3, 180, false, testing::Polarity::LightOnDark},
    {29, 2, 270, true, testing::Polarity::LightOnDark},
    {17, 5.5, 0, false, testing::Polarity::LightOnDark},
};

TEST(RmqrCommandTest, MirroredAndReversedSymbolsRead) {
    const ScratchDir dir;
    for (const DrawnCase& c : kDrawnCases) {
        SCOPED_TRACE(std::to_string(c.Version) + " turned " + std::to_string(c.Turn));
        const std::string text = "DRAWN " + std::to_string(c.Version);
        const auto symbol = testing::EncodeRmqr(text, c.Version, 'M');
        ASSERT_TRUE(symbol.has_value());
        testing::Placement where = testing::Framed(c.Pitch, 4);
        where.TurnDegrees = c.Turn;
        where.Mirrored = c.Mirrored;
        where.Shade = c.Shade;
        where.Sample = testing::Sampling::Area;
        const std::string path =
            dir.Write("drawn.png", testing::SymbolCanvas(symbol->Modules(), where).Png());
        const auto run = RunDecode({"--json", path});
        ASSERT_EQ(run.Exit, 0) << run.Err;
        const json line = json::parse(run.Out);
        EXPECT_EQ(line["text"], text);
        ASSERT_EQ(line["symbols"].size(), 1u);
        EXPECT_EQ(line["symbols"][0]["mirrored"], c.Mirrored);
        EXPECT_EQ(line["symbols"][0]["reflectance"],
                  c.Shade == testing::Polarity::LightOnDark ? "reversed" : "normal");
    }
}

TEST(RmqrCommandTest, AnRmqrBesideAQrCodeSymbolReadsWithIt) {
    const auto rmqr = testing::EncodeRmqr("BESIDE THE QR CODE", 20, 'M');
    ASSERT_TRUE(rmqr.has_value());
    const testing::Symbol qr = testing::Encode("the QR Code symbol", 3, 'M');
    testing::Canvas page(480, 200);
    testing::Placement left = testing::Framed(4, 4);
    left.Left = 20;
    left.Top = 20;
    testing::DrawSymbol(page, testing::SymbolModules(qr), left);
    testing::Placement right = testing::Framed(3, 4);
    right.Left = 180;
    right.Top = 60;
    testing::DrawSymbol(page, rmqr->Modules(), right);
    const ScratchDir dir;
    const std::string path = dir.Write("both.png", page.Png());
    const auto run = RunDecode({"--json", path});
    ASSERT_EQ(run.Exit, 0) << run.Err;
    const json line = json::parse(run.Out);
    ASSERT_EQ(line["symbols"].size(), 2u);
    std::vector<std::string> seen;
    for (const json& s : line["symbols"]) {
        seen.push_back(s["symbolType"].get<std::string>() + " " +
                       s["versionName"].get<std::string>() + " " + s["text"].get<std::string>());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"QR 3 the QR Code symbol",
                                              "rMQR R13x77 BESIDE THE QR CODE"}));
}

}  // namespace
}  // namespace velmira::cli

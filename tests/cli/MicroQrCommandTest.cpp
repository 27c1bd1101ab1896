// Micro QR symbols through the command line: segno's own PNG pictures at several scales, symbols
// segno made drawn turned and mirrored, and one beside a QR Code symbol; the texts segno
// encoded, and the JSON keys that name each symbol's type and version.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/MicroQrSymbols.h"
#include "tests/support/PageDrawing.h"

namespace velmira::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::MicroQrSymbol;
using testing::RunDecode;
using testing::RunResult;
using testing::ScratchDir;

#define REQUIRE_SEGNO()                    \
    if (testing::MicroQrSymbols().empty()) \
    GTEST_SKIP() << "no Micro QR symbols: segno was not there when the tests were built"

testing::SymbolModules ModulesOf(const MicroQrSymbol& s) {
    return testing::SymbolModules(s.Size, s.Size,
                                  [&](int column, int row) { return s.IsDark(column, row); });
}

// segno's own pictures (tests/support/micro_qr_symbols.py), a quiet zone of 2 modules.
TEST(MicroQrCommandTest, SegnosPicturesReadAtEveryScaleWithTheirTypeAndVersion) {
    REQUIRE_SEGNO();
    struct Picture {
        const char* File;
        const char* Text;
        int Version;
        int Scale;
    };
    const Picture pictures[] = {{"m1-scale4.png", "12345", 1, 4},
                                {"m2-scale2.png", "0123456789", 2, 2},
                                {"m3-scale3.png", "MICRO QR 42", 3, 3},
                                {"m4-scale5.png", "velmira micro", 4, 5}};
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.File);
        const std::string path = std::string(VELMIRA_MICRO_QR_PICTURES) + "/" + p.File;
        ASSERT_TRUE(fs::exists(path));
        const RunResult plain = RunDecode({path});
        EXPECT_EQ(plain.Exit, 0) << plain.Err;
        EXPECT_EQ(plain.Out, std::string(p.Text) + "\n");
        const RunResult report = RunDecode({"--json", path});
        ASSERT_EQ(report.Exit, 0) << report.Err;
        const json line = json::parse(report.Out);
        EXPECT_EQ(line["status"], "decoded");
        EXPECT_EQ(line["text"], p.Text);
        EXPECT_EQ(line["version"], p.Version);
        EXPECT_EQ(line["symbolType"], "MicroQR");
        EXPECT_EQ(line["versionName"], "M" + std::to_string(p.Version));
        ASSERT_EQ(line["symbols"].size(), 1u);
        const json& s = line["symbols"][0];
        EXPECT_EQ(s["symbolType"], "MicroQR");
        EXPECT_EQ(s["versionName"], "M" + std::to_string(p.Version));
        EXPECT_EQ(s["integrity"]["intact"], true);
        EXPECT_NEAR(s["modulePitch"][0].get<double>(), p.Scale, 0.1 * p.Scale);
        // The symbol's top-left corner lies past the quiet zone of 2 modules.
        EXPECT_NEAR(s["position"][0][0].get<double>(), 2 * p.Scale, 1.0);
        EXPECT_NEAR(s["position"][0][1].get<double>(), 2 * p.Scale, 1.0);
        const RunResult explained = RunDecode({"--explain", path});
        EXPECT_TRUE(explained.Out.starts_with(path + "\n  version M" + std::to_string(p.Version) +
                                              ", level "))
            << explained.Out;
    }
}

TEST(MicroQrCommandTest, TurnedAndMirroredSymbolsReadInOneRun) {
    REQUIRE_SEGNO();
    const ScratchDir dir;
    struct Drawn {
        std::string Path;
        const MicroQrSymbol* Symbol;
        int Turn;
        bool Mirrored;
    };
    std::vector<Drawn> drawn;
    std::vector<std::string> args{"--json"};
    const auto& symbols = testing::MicroQrSymbols();
    int k = 0;
    for (const int turn : {0, 90, 180, 270}) {
        for (const bool mirrored : {false, true}) {
            const MicroQrSymbol& s = symbols[static_cast<std::size_t>(k * 17) % symbols.size()];
            testing::Placement p = testing::Framed(2.5 + k % 3, 2);
            p.Sample = testing::Sampling::Area;
            p.TurnDegrees = turn;
            p.Mirrored = mirrored;
            const testing::Canvas canvas = testing::SymbolCanvas(ModulesOf(s), p);
            picture::PngLayout layout;
            if (k % 2 == 0) layout.Channels = picture::PngLayout::Colour::Grey;
            const std::string name = "micro-" + std::to_string(k++) + ".png";
            drawn.push_back({dir.Write(name, canvas.Png(layout)), &s, turn, mirrored});
            args.push_back(drawn.back().Path);
        }
    }
    const RunResult r = RunDecode(args);
    ASSERT_EQ(r.Exit, 0) << r.Err;
    const std::vector<std::string> lines = testing::Lines(r.Out);
    ASSERT_EQ(lines.size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Drawn& d = drawn[i];
        SCOPED_TRACE(d.Symbol->Designator + " turned " + std::to_string(d.Turn) +
                     (d.Mirrored ? ", mirrored" : ""));
        const json line = json::parse(lines[i]);
        EXPECT_EQ(line["text"], d.Symbol->Text);
        EXPECT_EQ(line["versionName"], "M" + std::to_string(d.Symbol->Version));
        ASSERT_EQ(line["symbols"].size(), 1u);
        EXPECT_EQ(line["symbols"][0]["orientation"], d.Turn);
        EXPECT_EQ(line["symbols"][0]["mirrored"], d.Mirrored);
        EXPECT_EQ(line["symbols"][0]["maskPattern"], d.Symbol->Mask);
    }
}

TEST(MicroQrCommandTest, AMicroQrSymbolBesideAQrCodeSymbolReadsAsEachOwnType) {
    REQUIRE_SEGNO();
    const testing::Symbol qr = testing::Encode("QR AND MICRO QR", 3, 'L');
    const MicroQrSymbol& micro = testing::MicroQrSymbols().back();
    testing::Canvas canvas(300, 160);
    testing::Placement left;
    left.Pitch = 4;
    left.Left = 16;
    left.Top = 16;
    left.QuietModules = 4;
    testing::DrawSymbol(canvas, testing::SymbolModules(qr), left);
    testing::Placement right = left;
    right.Left = 180;
    right.Top = 40;
    right.QuietModules = 2;
    testing::DrawSymbol(canvas, ModulesOf(micro), right);
    const ScratchDir dir;
    const std::string path = dir.Write("both.png", canvas.Png());
    const RunResult plain = RunDecode({path});
    EXPECT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_EQ(plain.Out, "QR AND MICRO QR\n" + micro.Text + "\n");
    const RunResult report = RunDecode({"--json", path});
    ASSERT_EQ(report.Exit, 0) << report.Err;
    const json line = json::parse(report.Out);
    ASSERT_EQ(line["symbols"].size(), 2u);
    EXPECT_EQ(line["symbols"][0]["symbolType"], "QR");
    EXPECT_EQ(line["symbols"][0]["versionName"], "3");
    EXPECT_EQ(line["symbols"][1]["symbolType"], "MicroQR");
    EXPECT_EQ(line["symbols"][1]["versionName"], "M" + std::to_string(micro.Version));
    EXPECT_EQ(line["symbols"][1]["text"], micro.Text);
}

TEST(MicroQrCommandTest, ADroppedMicroQrCandidateIsNamedByItsOwnVersion) {
    REQUIRE_SEGNO();
    // Every other module of the data region's bottom-right corner flipped: the finder, timing
    // and format information stay, and the codewords as sampled are none.
    for (const char* designator : {"M2-L", "M3-M", "M4-Q"}) {
        SCOPED_TRACE(designator);
        const auto& symbols = testing::MicroQrSymbols();
        const auto found = std::ranges::find_if(
            symbols, [&](const MicroQrSymbol& s) { return s.Designator == designator; });
        ASSERT_NE(found, symbols.end());
        MicroQrSymbol damaged = *found;
        for (int row = 9; row < damaged.Size; ++row) {
            for (int column = 9; column < damaged.Size; ++column) {
                int& cell = damaged.Dark[static_cast<std::size_t>(row * damaged.Size + column)];
                if ((row + column) % 2 == 0) cell = 1 - cell;
            }
        }
        const ScratchDir dir;
        const std::string path = dir.Write(
            "damaged.png", testing::SymbolCanvas(ModulesOf(damaged), testing::Framed(4, 2)).Png());
        const RunResult run = RunDecode({"--explain", "--no-correct", path});
        const std::size_t at = run.Out.find("  dropped: candidate at ");
        ASSERT_NE(at, std::string::npos) << run.Out;
        const std::string dropped = run.Out.substr(at, run.Out.find('\n', at) - at);
        // Decoded and unverified, it names its mask too; stopped, its stage's reason.
        const std::string name = "): " + std::string(designator);
        const bool named = dropped.find(name + ", mask " + std::to_string(damaged.Mask) + ": ") !=
                               std::string::npos ||
                           dropped.find(name + ": ") != std::string::npos;
        EXPECT_TRUE(named) << dropped;
        EXPECT_EQ(dropped.find("version"), std::string::npos) << dropped;
        EXPECT_EQ(run.Out.find("result: decoded"), std::string::npos) << run.Out;
    }
}

}  // namespace
}  // namespace velmira::cli

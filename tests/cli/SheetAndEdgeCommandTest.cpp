// Label sheets, symbols resized after they were drawn, and symbols the picture's edge cuts,
// read through the command line: by default in the full profile, --scaled and --classic as
// documented, and a cut symbol's read marked in JSON and --explain.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/ResizedPictures.h"
#include "tests/support/SymbolFactory.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::RunDecode;
using testing::RunResult;
using testing::ScratchDir;

json OnlyLine(const RunResult& run) {
    const std::vector<std::string> lines = testing::Lines(run.Out);
    EXPECT_EQ(lines.size(), 1u) << run.Out << run.Err;
    return lines.empty() ? json() : json::parse(lines.front());
}

TEST(SheetAndEdgeCommandTest, ALabelSheetPrintsEveryLabelInReadingOrder) {
    // Two rows of zint labels of versions 1 to 4, no quiet zone of their own, one module apart
    // at 3 px a module: each label's text on its own line, left to right, top to bottom.
    constexpr int kPitch = 3;
    const std::vector<std::vector<int>> rows = {{2, 1, 4, 3}, {3, 4, 1, 2}};
    std::vector<std::string> texts;
    std::vector<std::pair<testing::SymbolModules, testing::Placement>> labels;
    int top = 2;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        int left = 2;
        int tallest = 0;
        for (std::size_t k = 0; k < rows[r].size(); ++k) {
            const std::string text = "CRATE " + std::to_string(r + 1) + "-" + std::to_string(k + 1);
            const auto modules = testing::ZintQrCode(text, rows[r][k], 2);
            ASSERT_TRUE(modules) << "zint made no symbol of " << text;
            testing::Placement at;
            at.Pitch = kPitch;
            at.Left = left * kPitch;
            at.Top = top * kPitch;
            labels.emplace_back(*modules, at);
            texts.push_back(text);
            left += modules->Cols + 1;
            tallest = std::max(tallest, modules->Rows);
        }
        top += tallest + 1;
    }
    testing::Page page(140 * kPitch, (top + 1) * kPitch, testing::kPaper);
    for (const auto& [modules, at] : labels)
        page.Draw(modules, at);
    const ScratchDir dir;
    const std::string path = dir.Write("sheet.png", page.Pixels().Png());
    const RunResult plain = RunDecode({path});
    EXPECT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_EQ(testing::Lines(plain.Out), texts);
    const json line = OnlyLine(RunDecode({"--json", path}));
    ASSERT_EQ(line["symbolCount"], texts.size());
    for (const json& s : line["symbols"]) {
        EXPECT_EQ(s["cutByEdge"], false);
        EXPECT_EQ(s["integrity"]["intact"], true);
    }
}

TEST(SheetAndEdgeCommandTest, ASymbolResizedByADisplaysScalingReadsWithoutOptions) {
    // Drawn at 1 px a module and resized by ImageMagick to 133 % without smoothing, as a
    // screenshot of a display scaled to 133 % shows it: read by default, with and without
    // correction, and with --scaled, on the scaled grid intact; --classic keeps the designed
    // reader's size rejection.
    const std::string text = "SCALED BY THE DISPLAY";
    const testing::Symbol symbol = *testing::EncodeString(text, 3, 'M');
    const int side = symbol.Width + 8;
    const auto png =
        testing::Resized(testing::DrawSymbol(symbol, testing::Framed(1, 4)),
                         static_cast<int>(std::lround(side * 1.33)),
                         static_cast<int>(std::lround(side * 1.33)), testing::Resampling::Nearest);
    ASSERT_TRUE(png);
    const ScratchDir dir;
    const std::string path = dir.Write("resized.png", *png);
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--no-correct"},
          std::vector<std::string>{"--scaled"}}) {
        std::vector<std::string> args = options;
        args.push_back(path);
        const RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, text + "\n");
    }
    const json line = OnlyLine(RunDecode({"--json", "--no-correct", path}));
    EXPECT_EQ(line["sampling"], "scaled");
    EXPECT_EQ(line["symbols"][0]["locator"], "exact");
    EXPECT_EQ(line["symbols"][0]["integrity"]["intact"], true);
    const RunResult classic = RunDecode({"--classic", path});
    EXPECT_NE(classic.Exit, 0);
    EXPECT_EQ(classic.Out, "");
    EXPECT_NE(classic.Err.find("abnormal size: the number of modules is abnormal"),
              std::string::npos)
        << classic.Err;
}

TEST(SheetAndEdgeCommandTest, ASymbolCutByThePicturesEdgeSaysSo) {
    // A version 4-H symbol whose right two modules lie past the picture's edge, through its
    // top-right finder: read with correction and marked as cut; without it no text.
    const std::string text = "https://example.org/cut/4H";
    const testing::Symbol symbol = *testing::EncodeString(text, 4, 'H');
    constexpr int kPitch = 4;
    testing::Placement at = testing::Framed(kPitch, 4);
    at.CanvasWidth = (4 + symbol.Width - 2) * kPitch;
    at.CanvasHeight = (8 + symbol.Width) * kPitch;
    const ScratchDir dir;
    const std::string path = dir.Write("cut.bmp", testing::DrawSymbol(symbol, at));
    const json line = OnlyLine(RunDecode({"--json", "--correct", path}));
    ASSERT_EQ(line["symbolCount"], 1);
    EXPECT_EQ(line["symbols"][0]["text"], text);
    EXPECT_EQ(line["symbols"][0]["cutByEdge"], true);
    EXPECT_EQ(line["symbols"][0]["integrity"]["intact"], false);
    const RunResult corrected = RunDecode({"--correct", path});
    EXPECT_EQ(corrected.Exit, 0) << corrected.Err;
    EXPECT_EQ(corrected.Out, text + "\n");
    const RunResult explained = RunDecode({"--explain", "--correct", path});
    EXPECT_NE(explained.Out.find(", cut by the picture's edge, anywhere locator"),
              std::string::npos)
        << explained.Out;
    const RunResult uncorrected = RunDecode({"--no-correct", path});
    EXPECT_NE(uncorrected.Exit, 0);
    EXPECT_EQ(uncorrected.Out, "");
}

}  // namespace
}  // namespace velmira::cli

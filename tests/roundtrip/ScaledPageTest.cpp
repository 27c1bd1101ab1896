// Pages with text and several symbols, drawn at one pixel a pixel and resized by Qt with and
// without filtering, as a screenshot at 125 % to 200 % display scaling leaves them: read with
// the full profile, every symbol gives back libqrencode's text, once, where it was drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "picture/QtPicture.h"
#include "tests/roundtrip/SymbolDecoding.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"

namespace velmira::testing::roundtrip {
namespace {

// One symbol of a page: libqrencode's input and where and how it is drawn at 1×.
struct PageSymbol {
    std::string Text;
    int Version;
    char Level;
    double Left, Top, Pitch;
    int Turn;
    Rgb Dark, Light;
    Polarity Shade;
};

struct PageCase {
    std::string Name;
    int Width, Height;
    Rgb Background, TextColour;
    std::vector<PageSymbol> Symbols;
};

const PageSymbol Plain(std::string text, int version, double left, double top, double pitch,
                       int turn) {
    return {std::move(text), version, 'M',  left,   top,
            pitch,           turn,    kInk, kPaper, Polarity::DarkOnLight};
}

const std::vector<PageCase>& Pages() {
    static const std::vector<PageCase> pages = {
        {"an invoice",
         640,
         480,
         kPaper,
         kInk,
         {Plain("INVOICE 2024-0815 / TOTAL 99.90 EUR", 5, 380, 150, 3, 0)}},
        {"a sheet of three",
         800,
         600,
         kPaper,
         kInk,
         {Plain("https://example.org/a", 2, 60, 120, 3, 90),
          Plain("Velmira: the second of three", 4, 330, 110, 2.5, 180),
          Plain("Velmira: the third, version 7, turned 270", 7, 200, 360, 3, 270)}},
        {"a dark-mode page",
         700,
         450,
         kDarkMode,
         kLightModule,
         {{"dark mode, light modules", 3, 'Q', 80, 120, 3, 0, kDarkMode, kLightModule,
           Polarity::LightOnDark},
          {"navy on a cream card", 4, 'M', 400, 130, 3, 90, kNavy, kCream, Polarity::DarkOnLight}}},
        {"a page of small modules",
         700,
         500,
         kPaper,
         kInk,
         {Plain("two pixels a module at 1x, version 6", 6, 60, 130, 2, 0),
          Plain("INVOICE 000123 / TOTAL 1,234.56 EUR / DUE 2024-06-30, version 10", 10, 380, 110, 2,
                90)}},
    };
    return pages;
}

Placement PlacementOf(const PageSymbol& s) {
    Placement p = OnPage(s.Left, s.Top, s.Pitch);
    p.TurnDegrees = s.Turn;
    p.Dark = s.Dark;
    p.Light = s.Light;
    p.Shade = s.Shade;
    return p;
}

QImage DrawPage(const PageCase& c, std::vector<Symbol>& made) {
    Page page(c.Width, c.Height, c.Background);
    page.Text(20, 12, c.Width - 20, 3, c.TextColour);
    page.Fill(20, 70, c.Width - 20, 72, c.TextColour);
    page.Text(20, c.Height - 60, c.Width - 20, 3, c.TextColour);
    for (const PageSymbol& s : c.Symbols) {
        const auto symbol = EncodeString(s.Text, s.Version, s.Level);
        if (!symbol) throw std::runtime_error(s.Text + " does not fit its version");
        made.push_back(*symbol);
        page.Draw(*symbol, PlacementOf(s));
    }
    return picture::LoadPicture(page.Bmp());
}

const char* ModeName(Qt::TransformationMode mode) {
    return mode == Qt::FastTransformation ? "nearest" : "bilinear";
}

TEST(ScaledPages, EverySymbolReadsOnceWhereItWasDrawn) {
    for (const PageCase& c : Pages()) {
        std::vector<Symbol> made;
        const QImage drawn = DrawPage(c, made);
        for (const Qt::TransformationMode mode :
             {Qt::FastTransformation, Qt::SmoothTransformation}) {
            for (const double factor : {1.25, 1.5, 1.75, 2.0}) {
                SCOPED_TRACE(c.Name + ", " + ModeName(mode) + " x " + std::to_string(factor));
                const int width = static_cast<int>(std::lround(drawn.width() * factor));
                const int height = static_cast<int>(std::lround(drawn.height() * factor));
                const double fx = static_cast<double>(width) / drawn.width();
                const double fy = static_cast<double>(height) / drawn.height();
                const auto bmp =
                    picture::EncodeBmp24(drawn.scaled(width, height, Qt::IgnoreAspectRatio, mode));
                RecordingMessageBox messages;
                ModuleAnalyzeImage reader(messages, ReadOptions::Full());
                const DecodeOutcome outcome = DecodeBitmap(reader, messages, bmp);
                const std::vector<SymbolRead>& reads = reader.Reading().Reads;
                EXPECT_EQ(reads.size(), c.Symbols.size()) << outcome.Error;
                for (std::size_t k = 0; k < c.Symbols.size(); ++k) {
                    const PageSymbol& s = c.Symbols[k];
                    SCOPED_TRACE(s.Text);
                    const auto hit = std::find_if(reads.begin(), reads.end(), [&](const auto& r) {
                        return r.DecodedText == s.Text;
                    });
                    ASSERT_NE(hit, reads.end());
                    EXPECT_EQ(std::count_if(reads.begin(), reads.end(),
                                            [&](const auto& r) { return r.DecodedText == s.Text; }),
                              1);
                    EXPECT_TRUE(hit->Integrity.Intact);
                    EXPECT_EQ(hit->Version, s.Version);
                    EXPECT_EQ(hit->Orientation, s.Turn);
                    EXPECT_FALSE(hit->Mirrored);
                    EXPECT_EQ(hit->Reversed, s.Shade == Polarity::LightOnDark);
                    EXPECT_NEAR(hit->ModulePitchX, s.Pitch * fx, 0.05 * s.Pitch * fx);
                    EXPECT_NEAR(hit->ModulePitchY, s.Pitch * fy, 0.05 * s.Pitch * fy);
                    // Resizing moves an edge by up to half a pixel of the picture it came from.
                    const int n = made[k].Width;
                    const double own[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                    for (std::size_t i = 0; i < 4; ++i) {
                        const auto want =
                            SymbolToCanvas(PlacementOf(s), n, n, own[i][0] * n, own[i][1] * n);
                        EXPECT_NEAR(hit->Corners[i].X, want[0] * fx, 1 + fx / 2) << "corner " << i;
                        EXPECT_NEAR(hit->Corners[i].Y, want[1] * fy, 1 + fy / 2) << "corner " << i;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace velmira::testing::roundtrip

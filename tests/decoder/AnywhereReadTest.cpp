// The decoder driver with the reading profiles: Auto and Anywhere on drawn pages, each read
// checked against the text libqrencode encoded and the place the symbol was drawn, and the
// pictures nothing verifies: no symbol or a damaged one, without the designed warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/ecc/BchCode.h"
#include "decoder/locate/CandidateGrid.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::Encode;
using testing::kCream;
using testing::kDarkMode;
using testing::kInk;
using testing::kLightModule;
using testing::kNavy;
using testing::kPaper;
using testing::OnPage;
using testing::Page;
using testing::Placement;
using testing::Polarity;
using testing::Rgb;
using testing::Sampling;
using testing::Symbol;

// The symbol alone in a quiet zone of `quiet` modules, `pitch` pixels a module.
std::vector<std::uint8_t> FramedBmp(const Symbol& s, int pitch, int quiet) {
    return testing::DrawSymbol(s, testing::Framed(pitch, quiet));
}

// Everything a front end sees of one read.
struct PageRead {
    std::optional<std::int16_t> Result;
    std::optional<DecodeErrorKind> Kind;
    DecodeStage Stage = DecodeStage::None;
    std::string Detail;
    std::vector<SizeRejection> Shown;
    std::string Text;
    IntegrityReport Integrity;
    std::vector<SymbolRead> Reads;
    std::vector<DroppedCandidate> Dropped;
    std::vector<LocatorTried> Tried;
    bool FinderFound = false;
    bool LuminanceRead = false;  // the anywhere locator ran
    std::optional<SymbolRead> Unverified;
};

PageRead ReadPage(const std::vector<std::uint8_t>& bmp, const ReadOptions& options) {
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, options);
    PageRead out;
    try {
        out.Result = decoder.AnalyzeBitmap(bmp);
    } catch (const DecodeError& e) {
        out.Kind = e.Kind();
        out.Stage = e.Stage();
        out.Detail = e.Detail();
    }
    const PictureReading& c = decoder.Reading();
    out.Shown = messages.Shown;
    out.Text = decoder.DecodedText();
    // The first symbol's check, or the exact locator's as the designed stages left it.
    out.Integrity = c.Reads.empty() ? decoder.Context().Integrity : c.Reads.front().Integrity;
    out.Reads = c.Reads;
    out.Dropped = c.Dropped;
    out.Tried = c.Tried;
    out.FinderFound = c.FinderFound;
    out.LuminanceRead = c.Luminance.Width() > 0;
    out.Unverified = c.Unverified;
    return out;
}

// The full profile with correction on (its default) or off.
ReadOptions FullWith(bool correct) {
    ReadOptions options = ReadOptions::Full();
    options.Correct = correct;
    return options;
}

struct Expected {
    std::string Text;
    // Modules along one side. It has to be set, as ExpectRead derives the version from it, and
    // both the corners and the expected width of the sampled grid depend on it.
    int Modules = 0;
    Placement Where;
    bool Reversed = false;
};

// The read holds the symbol's text and lies where it was drawn, turned as it was.
void ExpectRead(const SymbolRead& r, const Expected& e) {
    EXPECT_EQ(r.Result, kResultDecoded);
    EXPECT_EQ(r.DecodedText, e.Text);
    EXPECT_TRUE(r.Integrity.Intact);
    EXPECT_EQ(r.Version, (e.Modules - 17) / 4);
    EXPECT_EQ(r.Locator, LocatorKind::Anywhere);
    EXPECT_EQ(r.Sampling, SamplingKind::Anywhere);
    EXPECT_EQ(r.Orientation, e.Where.TurnDegrees);
    EXPECT_EQ(r.Mirrored, e.Where.Mirrored);
    EXPECT_EQ(r.Reversed, e.Reversed);
    EXPECT_NEAR(r.ModulePitchX, e.Where.Pitch, 0.05 * e.Where.Pitch);
    EXPECT_NEAR(r.ModulePitchY, e.Where.Pitch, 0.05 * e.Where.Pitch);
    EXPECT_EQ(r.SampledModules.Width(), e.Modules);
    const double own[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto want = testing::SymbolToCanvas(e.Where, e.Modules, e.Modules,
                                                  own[i][0] * e.Modules, own[i][1] * e.Modules);
        EXPECT_NEAR(r.Corners[i].X, want[0], 1.0) << "corner " << i;
        EXPECT_NEAR(r.Corners[i].Y, want[1], 1.0) << "corner " << i;
    }
}

// A page with a heading, rules, a boxed panel and paragraphs, for symbols to be placed on.
Page TextPage(int width, int height) {
    // The block and the box take up the lowest 120 rows between columns 20 and 420, and the
    // heading with its rule ends at row 54. Tests place their symbols between those bands; text of
    // their own they add separately.
    Page page(width, height, kPaper);
    page.Text(20, 12, width - 20, 2, kInk);
    page.Fill(20, 52, width - 20, 54, kInk);
    page.Fill(20, height - 120, 200, height - 20, kInk);    // a photo-like block
    page.Fill(220, height - 120, 420, height - 118, kInk);  // a box's edges
    page.Fill(220, height - 22, 420, height - 20, kInk);
    page.Fill(220, height - 120, 222, height - 20, kInk);
    page.Fill(418, height - 120, 420, height - 20, kInk);
    page.Text(230, height - 110, 410, 5, kInk);
    return page;
}

TEST(AnywhereReadTest, APageOfThreeSymbolsReadsEachInReadingOrder) {
    // The first line holds two symbols, the right one a little higher; the third lies below.
    const Symbol upper = Encode("https://example.org/tickets/2024/0042", 3, 'M');
    const Symbol left = Encode("INVOICE 000123 TOTAL 1234.56", 4, 'Q');
    const Symbol below = Encode("Velmira: a sheet of several symbols", 5, 'L');
    Page page = TextPage(900, 800);
    page.Text(20, 70, 880, 2, kInk);
    // The right symbol starts at row 130 and the left one at row 150, so sorting by the top edge
    // alone would put the right one first. Their rows overlap, 130 to 246 and 150 to 249, which
    // makes them one line to be read from left to right.
    Placement a = OnPage(600, 130, 4);
    Placement b = OnPage(60, 150, 3);
    b.TurnDegrees = 90;
    Placement c = OnPage(350, 420, 3.5);
    c.Mirrored = true;
    page.Draw(upper, a);
    page.Draw(left, b);
    page.Draw(below, c);
    // Drawn after the symbols, so it must not touch them. It fills columns 300 to 560, between the
    // left symbol, which ends at 159, and the right one, which starts at 600 with a quiet zone of
    // 16 pixels before it.
    page.Text(300, 150, 560, 12, kInk);
    const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
    ASSERT_EQ(read.Result, kResultDecoded) << read.Detail;
    ASSERT_EQ(read.Reads.size(), 3u);
    // The expected order is left, right, below, although the page was drawn in another order. The
    // third symbol is the mirrored one and the first is turned by 90 degrees, so the order cannot
    // depend on how a symbol lies.
    ExpectRead(read.Reads[0], {"INVOICE 000123 TOTAL 1234.56", left.Width, b});
    ExpectRead(read.Reads[1], {"https://example.org/tickets/2024/0042", upper.Width, a});
    ExpectRead(read.Reads[2], {"Velmira: a sheet of several symbols", below.Width, c});
    // The context's own results are the first symbol's.
    EXPECT_EQ(read.Text, "INVOICE 000123 TOTAL 1234.56");
    EXPECT_TRUE(read.Integrity.Intact);
    EXPECT_TRUE(read.FinderFound);
    EXPECT_TRUE(read.Shown.empty());
}

TEST(AnywhereReadTest, EachOrientationMirroredOrNotReadsBesideText) {
    const std::string text = "Velmira reads every symbol of the page, 2024-05-01";
    const Symbol s = Encode(text, 7, 'H');
    for (const int orientation : {0, 90, 180, 270}) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) +
                         (mirrored ? ", mirrored" : ""));
            Page page = TextPage(700, 600);
            page.Text(420, 90, 680, 12, kInk);
            Placement p = OnPage(150, 110, 4);
            p.TurnDegrees = orientation;
            p.Mirrored = mirrored;
            page.Draw(s, p);
            const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
            // Exactly one read, since a symbol that is returned in both its normal and its
            // mirrored reading would give two.
            ASSERT_EQ(read.Reads.size(), 1u) << read.Detail;
            ExpectRead(read.Reads[0], {text, s.Width, p});
            EXPECT_EQ(read.Result, kResultDecoded);
        }
    }
}

TEST(AnywhereReadTest, ReversedColouredLargeAndSmallSymbolsRead) {
    struct Case {
        std::string Name;
        int Version;
        double Pitch;
        bool Averaged;
        Rgb Page, Dark, Light;
        bool Reversed;
    };
    const Case cases[] = {
        {"light on dark", 4, 3, false, kDarkMode, kDarkMode, kLightModule, true},
        {"light on dark, zoomed", 6, 2.5, true, kDarkMode, kDarkMode, kLightModule, true},
        {"navy on cream", 3, 3, false, kCream, kNavy, kCream, false},
        {"version 10 among text", 10, 4, false, kPaper, kInk, kPaper, false},
        {"version 25", 25, 3, false, kPaper, kInk, kPaper, false},
        {"1.5 px a module", 5, 1.5, false, kPaper, kInk, kPaper, false},
        {"1.5 px a module, averaged", 5, 1.5, true, kPaper, kInk, kPaper, false},
        {"version 10 at 1.5 px, averaged", 10, 1.5, true, kPaper, kInk, kPaper, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "Velmira " + c.Name + " / version " + std::to_string(c.Version);
        const Symbol s = Encode(text, c.Version, 'M');
        Page page(1000, 1000, c.Page);
        // In the reversed cases the page has the dark colour, so the text around the symbol takes
        // the light one; dark text would vanish into the page.
        const Rgb ink = c.Reversed ? c.Light : c.Dark;
        page.Text(20, 20, 980, 4, ink);
        page.Text(20, 700, 980, 10, ink);
        // The left edge falls in the middle of a pixel. The largest symbol, version 25 with 117
        // modules of 3 pixels, spans 351 pixels and ends at row 471, clear of the text that starts
        // at row 700.
        Placement p = OnPage(210.5, 120, c.Pitch);
        p.Sample = c.Averaged ? Sampling::Area : Sampling::Nearest;
        p.Shade = c.Reversed ? Polarity::LightOnDark : Polarity::DarkOnLight;
        p.Dark = c.Dark;
        p.Light = c.Light;
        page.Draw(s, p);
        const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
        ASSERT_EQ(read.Reads.size(), 1u) << read.Detail;
        ExpectRead(read.Reads[0], {text, s.Width, p, c.Reversed});
    }
}

// Each read's text is one of the drawn symbols', each drawn symbol read once, where it was
// drawn; `Expected` in any order.
void ExpectEachReadOnce(const PageRead& read, const std::vector<Expected>& drawn) {
    // Reads are matched to symbols by their text, so the symbols on one page need texts that
    // differ. The counts are compared first: with equal sizes and one hit for each text, no read
    // can be left over.
    ASSERT_EQ(read.Reads.size(), drawn.size()) << read.Detail;
    for (const Expected& e : drawn) {
        SCOPED_TRACE(e.Text);
        const auto hits =
            std::count_if(read.Reads.begin(), read.Reads.end(),
                          [&](const SymbolRead& r) { return r.DecodedText == e.Text; });
        // An assertion rather than an expectation, because the search below is dereferenced at
        // once and would otherwise point past the end when the text is absent.
        ASSERT_EQ(hits, 1);
        ExpectRead(*std::find_if(read.Reads.begin(), read.Reads.end(),
                                 [&](const SymbolRead& r) { return r.DecodedText == e.Text; }),
                   e);
    }
}

TEST(AnywhereReadTest, SymbolsOnCanvasesReadWhereverTheyLie) {
    // Poster and screenshot canvases: a banner or a photo beside the symbol, the symbol
    // off-centre or against the canvas edge, in brand or dark-mode colours.
    constexpr Rgb kMaroon{110, 20, 30};
    constexpr Rgb kGreen{0, 90, 60};
    constexpr Rgb kGrey{128, 128, 128};
    struct Case {
        std::string Name;
        int Width, Height;
        Rgb Background;
        int Banner[4];  // x0, y0, x1, y1
        Rgb BannerColour;
        int Version;
        double Left, Top, Pitch;
        int Turn;
        Rgb Dark, Light;
        Polarity Shade;
        Sampling Sample;
    };
    const Case cases[] = {
        {"poster, off-centre",
         1200,
         900,
         kCream,
         {0, 0, 1200, 160},
         kMaroon,
         4,
         900,
         600,
         5,
         0,
         kMaroon,
         kCream,
         Polarity::DarkOnLight,
         Sampling::Nearest},
        // The quiet zone ends at the canvas's bottom-right corner: 33 + 8 modules of 4 px.
        {"against the canvas corner",
         800,
         600,
         kPaper,
         {0, 0, 500, 600},
         kGrey,
         4,
         800 - 148,
         600 - 148,
         4,
         180,
         kInk,
         kPaper,
         Polarity::DarkOnLight,
         Sampling::Nearest},
        {"brand green, turned",
         900,
         700,
         kPaper,
         {40, 40, 860, 300},
         kGreen,
         6,
         120,
         380,
         3.25,
         270,
         kGreen,
         kPaper,
         Polarity::DarkOnLight,
         Sampling::Area},
        {"dark-mode canvas",
         1000,
         700,
         kDarkMode,
         {0, 0, 1000, 60},
         kLightModule,
         5,
         700,
         90,
         2.75,
         90,
         kDarkMode,
         kLightModule,
         Polarity::LightOnDark,
         Sampling::Area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "Velmira on a canvas: " + c.Name;
        const Symbol s = Encode(text, c.Version, 'M');
        Page page(c.Width, c.Height, c.Background);
        page.Fill(c.Banner[0], c.Banner[1], c.Banner[2], c.Banner[3], c.BannerColour);
        // For the case in the corner, Left is 800 - 148 = 652. The 33 modules of 4 pixels end at
        // 784 and the quiet zone of 16 pixels ends at 800, the last column of the canvas, so not
        // one pixel of margin is left over.
        Placement p = OnPage(c.Left, c.Top, c.Pitch);
        p.TurnDegrees = c.Turn;
        p.Dark = c.Dark;
        p.Light = c.Light;
        p.Shade = c.Shade;
        p.Sample = c.Sample;
        page.Draw(s, p);
        const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
        // The expected reflectance is taken from the way the symbol was drawn, so a case added
        // with either polarity needs no further field.
        ExpectEachReadOnce(read, {{text, s.Width, p, c.Shade == Polarity::LightOnDark}});
    }
}

TEST(AnywhereReadTest, TwoToSixSymbolsAPageEachReadOnce) {
    // Symbols of one page in a grid of cells, each of its own version and turn, plain, navy on
    // cream or light on dark in turn, with text lines between them.
    for (const int count : {2, 4, 5, 6}) {
        SCOPED_TRACE(std::to_string(count) + " symbols");
        // Four symbols make a square of 2 x 2, and the other counts fill rows of three, so 2 and 5
        // leave cells of a row empty.
        const int columns = count == 4 ? 2 : 3;
        Page page = TextPage(1100, 1000);
        std::vector<Expected> drawn;
        for (int k = 0; k < count; ++k) {
            // With three columns, k = 4 falls in column 1 of row 1, and its cell starts at (380,
            // 470). Cells are 360 pixels apart and the text line in each is 340 long.
            const int cellLeft = 20 + k % columns * 360;
            const int cellTop = 70 + k / columns * 400;
            page.Text(cellLeft, cellTop, cellLeft + 340, 2, kInk);
            const std::string text =
                "Sheet of " + std::to_string(count) + ", symbol " + std::to_string(k + 1);
            // The version grows with k from 2 to 7, so the symbols of a page differ in size and
            // their finders cannot all be grouped by distance alone.
            const Symbol s = Encode(text, 2 + k, k % 2 == 0 ? 'M' : 'Q');
            // The shift of 7 pixels for each k keeps the symbols from lining up exactly from one
            // row to the next. The widest, k = 4 with 41 modules of 3.5 pixels, runs from 438 to
            // 581.5 and stays inside its cell.
            Placement p = OnPage(cellLeft + 30 + 7 * k, cellTop + 50, k % 3 == 1 ? 3.5 : 3);
            p.TurnDegrees = 90 * (k % 4);
            if (k % 3 == 1) {
                p.Dark = kNavy;
                p.Light = kCream;
            } else if (k % 3 == 2) {
                p.Shade = Polarity::LightOnDark;
                p.Dark = kDarkMode;
                p.Light = kLightModule;
            }
            page.Draw(s, p);
            drawn.push_back({text, s.Width, p, p.Shade == Polarity::LightOnDark});
        }
        const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
        EXPECT_EQ(read.Result, kResultDecoded);
        ExpectEachReadOnce(read, drawn);
    }
}

TEST(AnywhereReadTest, ASymbolTheExactLocatorReadsIsReadByItAsDesigned) {
    const Symbol s = Encode("VELMIRA 2024 / exact", 2, 'Q');
    for (const auto sampling :
         {ModuleAnalyzeImage::Sampling::Exact, ModuleAnalyzeImage::Sampling::Scaled}) {
        const auto bmp = FramedBmp(s, 3, 4);
        RecordingMessageBox messages;
        ModuleAnalyzeImage designed(messages, ReadOptions::Designed());
        ModuleAnalyzeImage full(messages, ReadOptions::Full());
        designed.SetSampling(sampling);
        full.SetSampling(sampling);
        ASSERT_EQ(designed.AnalyzeBitmap(bmp), kResultDecoded);
        ASSERT_EQ(full.AnalyzeBitmap(bmp), kResultDecoded);
        EXPECT_EQ(full.DecodedText(), "VELMIRA 2024 / exact");
        EXPECT_EQ(full.DecodedText(), designed.DecodedText());
        for (const ModuleAnalyzeImage* d : {&designed, &full}) {
            const PictureReading& c = d->Reading();
            ASSERT_EQ(c.Reads.size(), 1u);
            const SymbolRead& r = c.Reads[0];
            EXPECT_EQ(r.Locator, LocatorKind::Exact);
            EXPECT_EQ(r.Sampling, sampling == ModuleAnalyzeImage::Sampling::Exact
                                      ? SamplingKind::Exact
                                      : SamplingKind::Scaled);
            EXPECT_EQ(r.DecodedText, "VELMIRA 2024 / exact");
            EXPECT_EQ(r.Version, 2);
            EXPECT_EQ(r.Orientation, 0);
            // The quiet zone is 4 modules of 3 px; the symbol 25 modules.
            EXPECT_NEAR(r.Corners[0].X, 12, 0.5);
            EXPECT_NEAR(r.Corners[0].Y, 12, 0.5);
            EXPECT_NEAR(r.Corners[2].X, 12 + 75, 0.5);
            EXPECT_NEAR(r.Corners[2].Y, 12 + 75, 0.5);
        }
        // The anywhere locator never ran: the designed read costs what it costs today. (The
        // full profile looks for Micro QR symbols over the grey levels whatever it read.)
        EXPECT_EQ(designed.Reading().Luminance.Width(), 0);
        EXPECT_TRUE(messages.Shown.empty());
    }
}

// Three finder patterns where a version 3 symbol's would be, and nothing between them.
const testing::SymbolModules& LoneFinderModules() {
    // Built once and shared by the tests that draw it. The lambda gives the colour of one module
    // from its column and row, and 29 is the side of a version 3 symbol.
    static const testing::SymbolModules m(
        29, 29, [](int c, int r) { return testing::ThreeFindersModule(29, 29, c, r); });
    return m;
}

std::vector<std::uint8_t> LoneFinders(bool text) {
    Page page(400, 400, kPaper);
    if (text) page.Text(10, 10, 390, 2, kInk);
    Placement p;
    p.Left = p.Top = 100;
    p.Pitch = 4;
    page.Draw(LoneFinderModules(), p);
    return page.Bmp();
}

// A version 3-M symbol, its one block of 44 codewords (26 error correction, 13 correctable)
// hit over `columns` × 20 data modules right of the format column; the finders, the timing
// and format information and the alignment pattern untouched.
Symbol Damaged(const Symbol& s, int columns) {
    Symbol d = s;
    for (int y = 9; y < 29; ++y) {
        // The alignment pattern of version 3 is centred on module 22 and starts at column 20. With
        // 11 columns the damage covers columns 9 to 19 and stops right before it; a larger value
        // would reach into the pattern.
        for (int x = 9; x < 9 + columns; ++x) {
            auto& m = d.Dark[static_cast<std::size_t>(y) * s.Width + x];
            // Each module is inverted rather than painted in one colour, so the damage is certain
            // to change it whatever the symbol holds there.
            m = m ? 0 : 1;
        }
    }
    return d;
}

// What the full profile makes of a picture where nothing verifies.
enum class FullOutcome {
    Unverified,  // a Damaged error, the text as sampled (the designed reader's) kept apart
    NoSymbol,    // no symbol found: nothing there to warn of
    Damaged,     // a symbol found but damaged beyond correction
};

TEST(AnywhereReadTest, WhatNothingVerifiesIsNoSymbolOrADamagedSymbolInTheFullProfile) {
    const Symbol v3 = Encode("https://example.org/velmira/anywhere", 3, 'M');
    struct Case {
        std::string Name;
        std::vector<std::uint8_t> Bmp;
        std::string Dropped;  // in the reason of the one candidate dropped
        FullOutcome Full;
        bool DesignedWarns;  // the designed reader rejects the box of the dark pixels
    };
    const auto onPage = [](const Symbol& s) {
        Page page = TextPage(600, 500);
        Placement p = OnPage(250, 100, 4);
        p.TurnDegrees = 90;
        page.Draw(s, p);
        return page.Bmp();
    };
    // Three finders alone leave the format modules light: both copies lie 5 bits or more
    // from every codeword once unmasked, so the full profile trusts neither.
    const Case cases[] = {
        {"three lone finders", LoneFinders(false), "", FullOutcome::Damaged, false},
        {"three lone finders under text", LoneFinders(true), "", FullOutcome::Damaged, true},
        {"damaged beyond correction, alone", FramedBmp(Damaged(v3, 11), 4, 4), "not codewords",
         FullOutcome::Unverified, false},
        {"damaged beyond correction, on a page", onPage(Damaged(v3, 11)), "not codewords",
         FullOutcome::Damaged, true},
        {"a blank page", Page(300, 200, kPaper).Bmp(), "", FullOutcome::NoSymbol, false},
        {"a page of text", TextPage(600, 500).Bmp(), "", FullOutcome::NoSymbol, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const bool correct : {false, true}) {
            SCOPED_TRACE(correct ? "correcting" : "not correcting");
            ReadOptions designedOptions;
            designedOptions.Correct = correct;
            const PageRead designed = ReadPage(c.Bmp, designedOptions);
            const PageRead full = ReadPage(c.Bmp, FullWith(correct));
            // The designed reader is as it was: its warning for the box it rejects.
            EXPECT_EQ(designed.Shown.size(), c.DesignedWarns ? 1u : 0u);
            EXPECT_EQ(designed.Result.has_value() && *designed.Result == kResultRejected,
                      c.DesignedWarns);
            switch (c.Full) {
                case FullOutcome::Unverified: {
                    // Never a read, whether correction ran or not: its text, as the designed
                    // reader reads the symbol as it stands, only as the unverified read.
                    const PageRead asItStands = ReadPage(c.Bmp, ReadOptions::Designed());
                    ASSERT_EQ(asItStands.Result, kResultDecoded);
                    EXPECT_FALSE(full.Result);
                    EXPECT_EQ(full.Kind, DecodeErrorKind::Damaged);
                    EXPECT_TRUE(full.Reads.empty());
                    EXPECT_TRUE(full.Text.empty());
                    ASSERT_TRUE(full.Unverified);
                    EXPECT_EQ(full.Unverified->State, ReadState::Damaged);
                    EXPECT_TRUE(full.Unverified->DecodedText.empty());
                    EXPECT_EQ(full.Unverified->UnverifiedText, asItStands.Text);
                    EXPECT_EQ(full.Unverified->Locator, LocatorKind::Exact);
                    break;
                }
                case FullOutcome::NoSymbol:
                case FullOutcome::Damaged: {
                    const bool damaged = c.Full == FullOutcome::Damaged;
                    EXPECT_FALSE(full.Result);
                    EXPECT_EQ(full.Kind,
                              damaged ? DecodeErrorKind::Damaged : DecodeErrorKind::NoFinder);
                    EXPECT_TRUE(full.Shown.empty());
                    EXPECT_TRUE(full.Reads.empty());
                    EXPECT_FALSE(full.Integrity.Checked);
                    EXPECT_EQ(full.FinderFound, damaged);
                    break;
                }
            }
            EXPECT_TRUE(full.LuminanceRead);
            // Each locator says what it made of the picture, the box on both grids; the
            // exact one names the designed warning it held back.
            ASSERT_EQ(full.Tried.size(), 4u);
            EXPECT_EQ(full.Tried[0].Locator, LocatorKind::Exact);
            EXPECT_EQ(full.Tried[1].Locator, LocatorKind::Anywhere);
            EXPECT_EQ(full.Tried[2].Locator, LocatorKind::Exact);
            EXPECT_TRUE(full.Tried[2].Outcome.starts_with("on the scaled grid: "))
                << full.Tried[2].Outcome;
            EXPECT_EQ(full.Tried[3].Locator, LocatorKind::Photo);
            if (c.DesignedWarns) {
                EXPECT_NE(full.Tried[0].Outcome.find(designed.Shown[0].Title + ": " +
                                                     designed.Shown[0].Text),
                          std::string::npos)
                    << full.Tried[0].Outcome;
            }
            if (!c.Dropped.empty()) {
                ASSERT_EQ(full.Dropped.size(), 1u);
                if (!correct) {
                    EXPECT_NE(full.Dropped[0].Reason.find(c.Dropped), std::string::npos)
                        << full.Dropped[0].Reason;
                }
                EXPECT_TRUE(full.FinderFound);
                EXPECT_NE(full.Tried[1].Outcome.find("1 candidate, none read"), std::string::npos)
                    << full.Tried[1].Outcome;
            }
            // The anywhere locator alone says in words whether anything was found.
            ReadOptions anywhere = FullWith(correct);
            anywhere.Locator = ReadOptions::Locate::Anywhere;
            const PageRead alone = ReadPage(c.Bmp, anywhere);
            EXPECT_FALSE(alone.Result);
            EXPECT_EQ(alone.Kind,
                      full.FinderFound ? DecodeErrorKind::Damaged : DecodeErrorKind::NoFinder);
            EXPECT_EQ(alone.Detail, full.FinderFound
                                        ? "a QR Code symbol was found but it is damaged beyond "
                                          "correction"
                                        : "no QR Code symbol found");
            EXPECT_TRUE(alone.Reads.empty());
            EXPECT_FALSE(alone.Integrity.Checked);
        }
    }
}

// Both format copies 4 bits or more from every codeword of Table C.1, their five data bits
// still the symbol's own level and mask: the designed reader reads the first copy as it
// stands, and so the text; the full profile trusts neither copy and reads nothing. One copy
// within correction is enough for the full profile to read the symbol as it stands.
TEST(AnywhereReadTest, FormatInformationBeyondCorrectionInBothCopiesIsNoReadInTheFullProfile) {
    const std::string text = "format information beyond correction";
    const Symbol clean = Encode(text, 21, 'L');
    const int n = clean.Width;
    const std::uint32_t beyond = testing::FormatWordBeyondCorrection(clean);
    // ISO/IEC 18004 Figure 25: bit 14 first; the second copy up column 8 from the bottom,
    // then along row 8 to the right edge.
    const auto withFormat = [&](Symbol s, std::optional<std::uint32_t> first,
                                std::optional<std::uint32_t> second) {
        for (int k = 0; k < 15; ++k) {
            const auto set = [&](int col, int row, std::uint32_t word) {
                s.Dark[static_cast<std::size_t>(row) * n + col] = word >> (14 - k) & 1;
            };
            if (first)
                set(testing::kFirstFormatCopy[k][0], testing::kFirstFormatCopy[k][1], *first);
            if (second) {
                if (k < 7) {
                    set(8, n - 1 - k, *second);
                } else {
                    set(n - 8 + (k - 7), 8, *second);
                }
            }
        }
        return s;
    };
    const auto bothBeyond = FramedBmp(withFormat(clean, beyond, beyond), 3, 4);
    const auto firstBeyond = FramedBmp(withFormat(clean, beyond, std::nullopt), 3, 4);

    const PageRead designed = ReadPage(bothBeyond, ReadOptions::Designed());
    ASSERT_EQ(designed.Result, kResultDecoded) << designed.Detail;
    EXPECT_EQ(designed.Text, text);
    EXPECT_FALSE(designed.Integrity.Intact);
    EXPECT_FALSE(designed.Integrity.Format.FirstValid);
    EXPECT_FALSE(designed.Integrity.Format.SecondValid);

    for (const auto locator : {ReadOptions::Locate::Auto, ReadOptions::Locate::Exact}) {
        for (const auto sampling :
             {ModuleAnalyzeImage::Sampling::Exact, ModuleAnalyzeImage::Sampling::Scaled}) {
            SCOPED_TRACE(::testing::Message()
                         << (locator == ReadOptions::Locate::Auto ? "auto" : "exact") << ", "
                         << (sampling == ModuleAnalyzeImage::Sampling::Exact ? "exact" : "scaled")
                         << " sampling");
            for (const bool correct : {true, false}) {
                SCOPED_TRACE(correct ? "correcting" : "not correcting");
                ReadOptions options = FullWith(correct);
                options.Locator = locator;
                options.Sampler = sampling;
                const PageRead full = ReadPage(bothBeyond, options);
                EXPECT_FALSE(full.Result);
                EXPECT_EQ(full.Kind, DecodeErrorKind::Damaged);
                EXPECT_EQ(full.Stage, correct ? DecodeStage::CorrectFormatInformation
                                              : DecodeStage::CheckFormatInformation);
                EXPECT_TRUE(full.Reads.empty());
                EXPECT_TRUE(full.Shown.empty());
                // No codewords were read; none of a reading turned or mirrored otherwise than
                // the symbol, whose format copies are no codewords either, is kept.
                EXPECT_FALSE(full.Unverified);

                // The second copy within correction: corrected, the read verifies; read as
                // it stands, the first copy is no codeword and the read is unverified.
                const PageRead oneCopy = ReadPage(firstBeyond, options);
                if (correct) {
                    ASSERT_EQ(oneCopy.Result, kResultDecoded) << oneCopy.Detail;
                    EXPECT_EQ(oneCopy.Text, text);
                    EXPECT_FALSE(oneCopy.Integrity.Intact);
                    ASSERT_EQ(oneCopy.Reads.size(), 1u);
                    EXPECT_EQ(oneCopy.Reads[0].Locator, LocatorKind::Exact);
                    EXPECT_EQ(oneCopy.Reads[0].State, ReadState::Corrected);
                } else {
                    EXPECT_EQ(oneCopy.Kind, DecodeErrorKind::Damaged);
                    EXPECT_TRUE(oneCopy.Reads.empty());
                    EXPECT_TRUE(oneCopy.Text.empty());
                    ASSERT_TRUE(oneCopy.Unverified);
                    EXPECT_EQ(oneCopy.Unverified->UnverifiedText, text);
                }
            }
        }
    }
}

TEST(AnywhereReadTest, CandidatesDroppedBesideSymbolsLeaveOnlyTheSymbolsReads) {
    // Three lone finder squares and a symbol damaged beyond correction share a page with two
    // intact symbols: the intact ones read, the others give no text, corrected or not.
    const Symbol v3 = Encode("https://example.org/velmira/anywhere", 3, 'M');
    const std::string firstText = "INVOICE 000777 / DUE 2024-07-31";
    const std::string secondText = "Velmira reads the symbols beside the damaged one";
    const Symbol first = Encode(firstText, 4, 'Q');
    const Symbol second = Encode(secondText, 6, 'M');
    Page page = TextPage(900, 800);
    const Placement atFirst = OnPage(40, 80, 4);
    Placement lone = OnPage(330, 80, 4);
    Placement damaged = OnPage(600, 80, 4);
    damaged.TurnDegrees = 90;
    Placement atSecond = OnPage(420, 400, 3);
    atSecond.TurnDegrees = 180;
    page.Draw(first, atFirst);
    page.Draw(LoneFinderModules(), lone);
    page.Draw(Damaged(v3, 11), damaged);
    page.Draw(second, atSecond);
    const auto bmp = page.Bmp();
    for (const bool correct : {false, true}) {
        SCOPED_TRACE(correct ? "correcting" : "not correcting");
        const PageRead read = ReadPage(bmp, FullWith(correct));
        EXPECT_EQ(read.Result, kResultDecoded);
        ExpectEachReadOnce(
            read, {{firstText, first.Width, atFirst}, {secondText, second.Width, atSecond}});
        EXPECT_FALSE(read.Dropped.empty());
    }
}

TEST(AnywhereReadTest, ASymbolWithinCorrectionReadsCorrectedByDefaultAndNeverWithoutCorrection) {
    // Three columns of 20 modules: 60 modules, at most 15 codewords... fewer than 13 in
    // practice, since the columns share codewords two modules wide.
    const Symbol v3 = Encode("https://example.org/velmira/anywhere", 3, 'M');
    Page page = TextPage(600, 500);
    Placement p = OnPage(230, 90, 4);
    p.TurnDegrees = 180;
    page.Draw(Damaged(v3, 2), p);
    const auto bmp = page.Bmp();
    const PageRead plain = ReadPage(bmp, FullWith(false));
    EXPECT_TRUE(std::none_of(plain.Reads.begin(), plain.Reads.end(), [](const SymbolRead& r) {
        return r.Locator == LocatorKind::Anywhere;
    }));
    ASSERT_EQ(plain.Dropped.size(), 1u);
    // Read as it stands, the symbol's own text is still only an unverified one.
    ASSERT_TRUE(plain.Unverified);
    EXPECT_EQ(plain.Unverified->State, ReadState::Damaged);
    EXPECT_TRUE(plain.Text.empty());
    const PageRead corrected = ReadPage(bmp, ReadOptions::Full());
    ASSERT_EQ(corrected.Reads.size(), 1u) << corrected.Detail;
    EXPECT_EQ(corrected.Reads[0].DecodedText, "https://example.org/velmira/anywhere");
    EXPECT_EQ(corrected.Reads[0].Locator, LocatorKind::Anywhere);
    EXPECT_GT(corrected.Reads[0].Integrity.Corrected, 0);
    EXPECT_EQ(corrected.Reads[0].State, ReadState::Corrected);
    EXPECT_EQ(corrected.Text, "https://example.org/velmira/anywhere");
    EXPECT_FALSE(corrected.Unverified);
}

TEST(AnywhereReadTest, DamagedTimingModulesLeaveTheModuleCount) {
    const std::string text = "INVOICE 000123 / TOTAL 1,234.56 EUR / DUE 2024-06-30";
    const Symbol s = Encode(text, 10, 'Q');  // 57 modules
    struct Case {
        std::string Name;
        // Timing modules carry no data, so flipping them leaves the codewords whole, and
        // ExpectRead can still ask for an intact read. What they put at risk is the module count,
        // and a count other than 57 would sample the wrong places.
        std::vector<std::pair<int, int>> Flipped;  // (column, row)
    };
    const Case cases[] = {
        {"one in row 6", {{20, 6}}},
        {"one in each", {{15, 6}, {6, 33}}},
        // Row 6 broken in three places: its count is gone, column 6 and the finders decide.
        {"three in row 6", {{11, 6}, {25, 6}, {41, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Symbol damaged = s;
        // x is the column and y the row, in the symbol's own directions. The turn by 270 degrees
        // comes later, when the page is drawn, so row 6 here runs down the page.
        for (const auto& [x, y] : c.Flipped) {
            auto& m = damaged.Dark[static_cast<std::size_t>(y) * s.Width + x];
            m = m ? 0 : 1;
        }
        Page page = TextPage(700, 700);
        Placement p = OnPage(300, 80, 3.5);
        p.TurnDegrees = 270;
        p.Sample = Sampling::Area;
        page.Draw(damaged, p);
        const PageRead read = ReadPage(page.Bmp(), ReadOptions::Full());
        ASSERT_EQ(read.Reads.size(), 1u) << read.Detail;
        ExpectRead(read.Reads[0], {text, s.Width, p});
    }
}

// The first word of `bits` bits that lies 4 bits or more from every word of a printed table:
// beyond what a 3-bit correction reaches.
template <typename Table, typename WordOf>
std::uint32_t FarFromEvery(const Table& table, int bits, WordOf word) {
    for (std::uint32_t w = 0; w < (1u << bits); ++w) {
        bool far = true;
        // The bits set in w XOR a code word are those in which the two differ. One word of the
        // table at a distance of 3 or less is enough to rule w out, since it would be corrected to
        // that word.
        for (const auto& row : table)
            far = far && std::popcount(w ^ word(row)) >= 4;
        if (far) return w;
    }
    throw std::runtime_error("no word far from the table");
}

TEST(AnywhereReadTest, TheVersionAndFormatChecksFollowTheirBchCodes) {
    // Bit positions of ISO/IEC 18004 Figures 25 and 27; codewords of Tables C.1 and D.1.
    const auto setFormat = [](Grid2D<std::int16_t>& g, std::uint32_t first, std::uint32_t second) {
        const int n = static_cast<int>(g.Width());
        for (int k = 0; k < 15; ++k) {
            const auto bit = [&](std::uint32_t w) {
                // Position k counts from the highest bit, so k = 0 takes bit 14 and k = 14 takes
                // bit 0.
                return static_cast<std::int16_t>(w >> (14 - k) & 1);
            };
            g.At(testing::kFirstFormatCopy[k][0], testing::kFirstFormatCopy[k][1]) = bit(first);
            // The second copy is split. The first 7 bits go up column 8 from the bottom row, and
            // the other 8 run along row 8 to the right edge. With n = 45, k = 0 is at (8, 44), k =
            // 7 at (37, 8) and k = 14 at (44, 8).
            if (k < 7) {
                g.At(8, n - 1 - k) = bit(second);
            } else {
                g.At(n - 8 + (k - 7), 8) = bit(second);
            }
        }
    };
    const auto setVersion = [](Grid2D<std::int16_t>& g, std::uint32_t topRight,
                               std::uint32_t bottomLeft) {
        const int n = static_cast<int>(g.Width());
        // Here b counts from the lowest bit, unlike the format's k. The 18 bits fill a block of 3
        // x 6 modules next to the top right finder, and the same block with row and column
        // exchanged next to the bottom left one. With n = 45, bit 4 is at (35, 1) and at (1, 35).
        for (int b = 0; b < 18; ++b) {
            g.At(n - 11 + b % 3, b / 3) = static_cast<std::int16_t>(topRight >> b & 1);
            g.At(b / 3, n - 11 + b % 3) = static_cast<std::int16_t>(bottomLeft >> b & 1);
        }
    };
    const std::uint32_t farFormat =
        FarFromEvery(FormatInformationTable(), 15, [](const auto& row) { return row.Masked; });
    const std::uint32_t farVersion =
        FarFromEvery(VersionInformationTable(), 18, [](const auto& row) { return row.Bits; });
    // Bits 14, 7 and 2, three errors and so the most that is corrected. The shifts used below keep
    // all three inside the word: moved up by 3 they are bits 17, 10 and 5 of the 18, moved down by
    // 2 they are bits 12, 5 and 0 of the 15.
    const std::uint32_t threeBits = 0b100000010000100;
    for (const auto& row : VersionInformationTable()) {
        SCOPED_TRACE("version " + std::to_string(row.Version));
        const int n = 4 * row.Version + 17;
        Grid2D<std::int16_t> grid;
        grid.Reset(n, n);
        // The version only serves to pick a format word here. Versions 7 to 40 modulo 32 give
        // every index from 0 to 31, 32 giving 0 and 40 giving 8, so all the format words have
        // their turn.
        const std::uint32_t format =
            FormatInformationTable()[static_cast<std::size_t>(row.Version % 32)].Masked;
        setVersion(grid, row.Bits, row.Bits);
        setFormat(grid, format, format);
        EXPECT_EQ(VersionFromInformation(grid), row.Version);
        EXPECT_TRUE(FormatWithinCorrection(grid));
        // Either copy three bits off, the other beyond correction: corrected.
        setVersion(grid, row.Bits ^ threeBits, farVersion);
        EXPECT_EQ(VersionFromInformation(grid), row.Version);
        setVersion(grid, farVersion, row.Bits ^ (threeBits << 3));
        EXPECT_EQ(VersionFromInformation(grid), row.Version);
        // With both copies out of reach there must be no answer at all, rather than the nearest
        // version.
        setVersion(grid, farVersion, farVersion);
        EXPECT_EQ(VersionFromInformation(grid), std::nullopt);
        setFormat(grid, format ^ threeBits, farFormat);
        EXPECT_TRUE(FormatWithinCorrection(grid));
        setFormat(grid, farFormat, format ^ (threeBits >> 2));
        EXPECT_TRUE(FormatWithinCorrection(grid));
        setFormat(grid, farFormat, farFormat);
        EXPECT_FALSE(FormatWithinCorrection(grid));
    }
    // Below version 7 a symbol carries no version information.
    Grid2D<std::int16_t> small;
    // 41 modules are version 6, the largest without version information. Such a grid has to give
    // no version instead of reading data modules as if they were version bits.
    small.Reset(41, 41);
    EXPECT_EQ(VersionFromInformation(small), std::nullopt);
}

TEST(AnywhereReadTest, Utf8ByteDataReadsAsUtf8UnderTheFullProfileOnly) {
    const std::string text = "Grüße aus Köln, 東京 2024";
    const Symbol s = Encode(text, 3, 'L');
    // A framed symbol that the exact locator can read under either profile, so the two results
    // differ in how the bytes are turned into text and not in how the symbol was found.
    const auto bmp = FramedBmp(s, 3, 4);
    const PageRead full = ReadPage(bmp, ReadOptions::Full());
    const PageRead designed = ReadPage(bmp, ReadOptions::Designed());
    ASSERT_EQ(full.Result, kResultDecoded);
    ASSERT_EQ(designed.Result, kResultDecoded);
    EXPECT_EQ(full.Text, text);
    ASSERT_EQ(full.Reads.size(), 1u);
    EXPECT_EQ(full.Reads[0].BytesReadIn.Name(), "utf-8");
    // The designed reader reads the same bytes as Shift-JIS, as it always has.
    EXPECT_NE(designed.Text, text);
    ASSERT_EQ(designed.Reads.size(), 1u);
    EXPECT_EQ(designed.Reads[0].BytesReadIn.Name(), "shift-jis");
    // The same on a page, through the anywhere locator.
    Page page = TextPage(500, 400);
    Placement p = OnPage(200, 80, 3);
    page.Draw(s, p);
    // On the page the text encoding has to follow the same options, although the symbol is located
    // by other means.
    const PageRead onPage = ReadPage(page.Bmp(), ReadOptions::Full());
    ASSERT_EQ(onPage.Reads.size(), 1u) << onPage.Detail;
    EXPECT_EQ(onPage.Reads[0].DecodedText, text);
}

TEST(AnywhereReadTest, TheProfilesAndAFileOnDiskReadAlike) {
    const ReadOptions designed = ReadOptions::Designed();
    EXPECT_EQ(designed.Locator, ReadOptions::Locate::Exact);
    EXPECT_EQ(designed.Text.Bytes, ByteEncoding::ShiftJis);
    EXPECT_FALSE(designed.Text.FollowEci);
    EXPECT_FALSE(designed.Text.ReadHanzi);
    EXPECT_FALSE(designed.Correct);
    const ReadOptions full = ReadOptions::ForProfile(ReadOptions::Profile::Full);
    EXPECT_EQ(full.Locator, ReadOptions::Locate::Auto);
    EXPECT_EQ(full.Text.Bytes, ByteEncoding::Auto);
    EXPECT_TRUE(full.Text.FollowEci);
    EXPECT_TRUE(full.Text.ReadHanzi);
    EXPECT_TRUE(full.Correct);

    // AnalyzeImage reads the file's bytes for the anywhere locator as AnalyzeBitmap does.
    const Symbol s = Encode("from a file", 2, 'M');
    Page page = TextPage(500, 400);
    Placement p = OnPage(250, 90, 3);
    p.TurnDegrees = 90;
    page.Draw(s, p);
    testing::ScratchDir dir;
    const std::string path = dir.Write("page.bmp", page.Bmp());
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    EXPECT_EQ(decoder.AnalyzeImage(path), kResultDecoded);
    EXPECT_EQ(decoder.DecodedText(), "from a file");
    ASSERT_EQ(decoder.Reading().Reads.size(), 1u);
    ExpectRead(decoder.Reading().Reads[0], {"from a file", s.Width, p});
    // The same decoder reads the next picture afresh.
    EXPECT_TRUE(testing::ErrorOf([&] { decoder.AnalyzeBitmap(Page(200, 200, kPaper).Bmp()); }));
    EXPECT_TRUE(decoder.Reading().Reads.empty());
    EXPECT_FALSE(decoder.Reading().FinderFound);
}

// A 24-bit BMP's pixels top row first, each row padded so that the stride is not the width.
struct BmpPixels {
    int Width = 0;
    int Height = 0;
    bool Grey = true;                  // every pixel's three bytes alike
    bool TwoLevel = true;              // and each 0 or 255
    std::vector<std::uint8_t> Levels;  // each pixel's blue byte, its luminance when Grey
    std::vector<std::uint8_t> Rgb;     // R G B a pixel, rows 3 × Width bytes, no padding
    std::vector<std::uint8_t> Bits;    // eight pixels a byte, 1 light, rows padded to bytes
    long long Stride() const { return Width + 3; }
};
BmpPixels PixelsOf(const std::vector<std::uint8_t>& bmp) {
    const auto le32 = [&](std::size_t at) {
        return static_cast<int>(bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24);
    };
    BmpPixels p;
    p.Width = le32(18);
    p.Height = le32(22);
    const std::size_t stride = (3 * static_cast<std::size_t>(p.Width) + 3) / 4 * 4;
    const std::size_t bitRow = (static_cast<std::size_t>(p.Width) + 7) / 8;
    p.Bits.assign(bitRow * static_cast<std::size_t>(p.Height), 0);
    for (int y = 0; y < p.Height; ++y) {
        const std::size_t row = 54 + static_cast<std::size_t>(p.Height - 1 - y) * stride;
        for (int x = 0; x < p.Width; ++x) {
            const std::uint8_t* bgr = &bmp[row + 3 * static_cast<std::size_t>(x)];
            p.Grey = p.Grey && bgr[0] == bgr[1] && bgr[0] == bgr[2];
            p.TwoLevel = p.TwoLevel && (bgr[0] == 0 || bgr[0] == 255);
            p.Levels.push_back(bgr[0]);
            p.Rgb.insert(p.Rgb.end(), {bgr[2], bgr[1], bgr[0]});
            if (bgr[0] == 255) p.Bits[y * bitRow + x / 8] |= 0x80 >> (x % 8);
        }
        p.Levels.insert(p.Levels.end(), 3, 0x5a);
    }
    p.TwoLevel = p.TwoLevel && p.Grey;
    return p;
}

// Every road by which a loader hands the decoder a picture's pixels reads it as its BMP does:
// grey rows, R G B rows (whose blue the box locators threshold, as the bitmap reader does)
// and packed bits.
TEST(AnywhereReadTest, PixelRowsReadAsTheirBmpReads) {
    const Symbol v3 = Encode("https://example.org/velmira/grey", 3, 'M');
    const Symbol v7 = Encode("Velmira reads grey rows as it reads their BMP", 7, 'Q');
    Page three = TextPage(900, 700);
    Placement a = OnPage(600, 130, 4);
    Placement b = OnPage(60, 150, 3);
    b.TurnDegrees = 270;
    Placement d = OnPage(350, 380, 3.5);
    d.Mirrored = true;
    three.Draw(v3, a);
    three.Draw(v7, b);
    three.Draw(Damaged(v3, 11), d);
    Page lone = TextPage(600, 500);
    lone.Draw(Damaged(v7, 11), OnPage(250, 100, 4));
    // Navy modules on cream: dark by their blue, where a grey threshold alone would differ.
    Page brand(500, 400, kCream);
    brand.Text(20, 12, 480, 2, kNavy);
    brand.Draw(v7, OnPage(200, 90, 3));
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 500; ++x) {
            if (brand.Pixels().At(x, y) == kInk) brand.Pixels().Set(x, y, kNavy);
            if (brand.Pixels().At(x, y) == kPaper) brand.Pixels().Set(x, y, kCream);
        }
    }
    // A solid block at the box's top-left corner: no light pixel on the box's diagonal, so the
    // exact locator's pitch is not measured and its sizes' checks reject the box.
    Page blocked = TextPage(600, 500);
    blocked.Fill(10, 8, 80, 40, kInk);
    blocked.Draw(v3, OnPage(300, 150, 4));
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        long Intact;  // symbols read whole, either way
    } cases[] = {
        {"a symbol alone, read by the exact locator", FramedBmp(v7, 3, 4), 1},
        {"a page whose box has no pitch", blocked.Bmp(), 1},
        {"a zoomed symbol alone", testing::DrawSymbol(v3, testing::Framed(7, 4)), 1},
        {"three symbols on a page, one damaged", three.Bmp(), 2},
        {"a damaged symbol alone", FramedBmp(Damaged(v3, 11), 4, 4), 0},
        {"a damaged symbol on a page", lone.Bmp(), 0},
        {"navy on cream", brand.Bmp(), 1},
        {"a page of text", TextPage(600, 500).Bmp(), 0},
        {"a blank page", Page(300, 200, kPaper).Bmp(), 0},
    };
    for (const auto& c : cases) {
        const BmpPixels pixels = PixelsOf(c.Bmp);
        const long long width = pixels.Width;
        const long long height = pixels.Height;
        const struct {
            const char* Name;
            bool Applies;
            std::function<std::int16_t(ModuleAnalyzeImage&)> Read;
        } roads[] = {
            {"grey rows", pixels.Grey,
             [&](ModuleAnalyzeImage& decoder) {
                 return decoder.AnalyzeLuminance(
                     {pixels.Levels.data(), width, height, pixels.Stride()});
             }},
            {"R G B rows", true,
             [&](ModuleAnalyzeImage& decoder) {
                 return decoder.AnalyzeRows(width, height, [&](PixelSink& sink) {
                     // Bottom row first: a loader may give its rows in any order.
                     for (long long y = height - 1; y >= 0; --y)
                         sink.Row(y, pixels.Rgb.data() + 3 * width * y, PixelFormat::Rgb8);
                 });
             }},
            {"packed bits", pixels.TwoLevel,
             [&](ModuleAnalyzeImage& decoder) {
                 return decoder.AnalyzeRows(width, height, [&](PixelSink& sink) {
                     for (long long y = 0; y < height; ++y)
                         sink.Row(y, pixels.Bits.data() + (width + 7) / 8 * y, PixelFormat::Bits1);
                 });
             }},
        };
        for (const ReadOptions& options : {FullWith(false), FullWith(true)}) {
            const PageRead bmp = ReadPage(c.Bmp, options);
            {
                SCOPED_TRACE(std::string(c.Name) + (options.Correct ? ", correcting" : ""));
                EXPECT_EQ(std::ranges::count_if(
                              bmp.Reads, [](const SymbolRead& r) { return r.Integrity.Intact; }),
                          c.Intact);
            }
            for (const auto& road : roads) {
                if (!road.Applies) continue;
                SCOPED_TRACE(std::string(c.Name) + ", " + road.Name +
                             (options.Correct ? ", correcting" : ""));
                RecordingMessageBox messages;
                ModuleAnalyzeImage decoder(messages, options);
                PageRead rows;
                try {
                    rows.Result = road.Read(decoder);
                } catch (const DecodeError& e) {
                    rows.Kind = e.Kind();
                    rows.Stage = e.Stage();
                    rows.Detail = e.Detail();
                }
                const PictureReading& r = decoder.Reading();
                EXPECT_EQ(rows.Result, bmp.Result);
                EXPECT_EQ(rows.Kind, bmp.Kind);
                EXPECT_EQ(rows.Stage, bmp.Stage);
                EXPECT_EQ(rows.Detail, bmp.Detail);
                EXPECT_EQ(decoder.DecodedText(), bmp.Text);
                EXPECT_EQ(r.FinderFound, bmp.FinderFound);
                EXPECT_TRUE(messages.Shown.empty());
                ASSERT_EQ(r.Reads.size(), bmp.Reads.size());
                for (std::size_t k = 0; k < r.Reads.size(); ++k) {
                    const SymbolRead& got = r.Reads[k];
                    const SymbolRead& want = bmp.Reads[k];
                    EXPECT_EQ(got.DecodedText, want.DecodedText);
                    EXPECT_EQ(got.Locator, want.Locator);
                    EXPECT_EQ(got.Sampling, want.Sampling);
                    EXPECT_EQ(got.Version, want.Version);
                    EXPECT_EQ(got.EcLevel, want.EcLevel);
                    EXPECT_EQ(got.MaskPattern, want.MaskPattern);
                    EXPECT_EQ(got.Orientation, want.Orientation);
                    EXPECT_EQ(got.Mirrored, want.Mirrored);
                    EXPECT_EQ(got.Integrity.Intact, want.Integrity.Intact);
                    EXPECT_EQ(got.Integrity.Corrected, want.Integrity.Corrected);
                    for (std::size_t i = 0; i < 4; ++i) {
                        EXPECT_EQ(got.Corners[i].X, want.Corners[i].X) << "corner " << i;
                        EXPECT_EQ(got.Corners[i].Y, want.Corners[i].Y) << "corner " << i;
                    }
                }
                ASSERT_EQ(r.Dropped.size(), bmp.Dropped.size());
                for (std::size_t k = 0; k < r.Dropped.size(); ++k)
                    EXPECT_EQ(r.Dropped[k].Reason, bmp.Dropped[k].Reason);
                ASSERT_EQ(r.Tried.size(), bmp.Tried.size());
                for (std::size_t k = 0; k < r.Tried.size(); ++k) {
                    EXPECT_EQ(r.Tried[k].Locator, bmp.Tried[k].Locator);
                    EXPECT_EQ(r.Tried[k].Outcome, bmp.Tried[k].Outcome);
                }
            }
        }
    }
}

// A loader that stops short leaves rows nobody wrote: the read ends there, as a file error,
// and reads nothing.
TEST(AnywhereReadTest, RowsNotGivenAreAFileError) {
    const std::vector<std::uint8_t> white(30, 255);
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    try {
        decoder.AnalyzeRows(10, 4, [&](PixelSink& sink) {
            for (long long y = 0; y < 3; ++y)
                sink.Row(y, white.data(), PixelFormat::Rgb8);
        });
        ADD_FAILURE() << "read";
    } catch (const DecodeError& e) {
        EXPECT_EQ(e.Kind(), DecodeErrorKind::File);
        EXPECT_EQ(e.Stage(), DecodeStage::ReadPixels);
    }
    EXPECT_TRUE(decoder.Reading().Reads.empty());
}

TEST(AnywhereReadTest, GreyRowsTooWideOrEmptyAreRefusedBeforeAnyLocator) {
    const std::vector<std::uint8_t> grey(16, 255);
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    const struct {
        const char* Name;
        LuminanceRows Rows;
        DecodeErrorKind Kind;
    } cases[] = {
        {"wider than the binarizer walks",
         {grey.data(), 10924, 1, 10924},
         DecodeErrorKind::Overflow},
        {"taller than 32767 rows", {grey.data(), 1, 32768, 1}, DecodeErrorKind::Overflow},
        {"no rows", {grey.data(), 4, 0, 4}, DecodeErrorKind::EmptyArray},
        {"a stride shorter than a row", {grey.data(), 4, 4, 3}, DecodeErrorKind::EmptyArray},
        {"no pixels", {nullptr, 4, 4, 4}, DecodeErrorKind::EmptyArray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            decoder.AnalyzeLuminance(c.Rows);
            ADD_FAILURE() << "read";
        } catch (const DecodeError& e) {
            EXPECT_EQ(e.Kind(), c.Kind);
            EXPECT_EQ(e.Stage(), DecodeStage::ReadPixels);
        }
        EXPECT_TRUE(decoder.Reading().Reads.empty());
    }
}

}  // namespace
}  // namespace velmira::decoder

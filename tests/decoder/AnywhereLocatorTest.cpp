// The anywhere locator's stages on drawn pages: luminance, finder patterns, finder triples,
// the timing count and the candidate sampler. The expected modules are libqrencode's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/CandidateSampler.h"
#include "decoder/locate/FinderPatterns.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/SymbolCandidates.h"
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

// The stages in the order the driver will run them, up to the candidates.
struct Located {
    LuminanceGrid Luminance;
    std::vector<FinderPattern> Finders;
    std::vector<SymbolCandidate> Candidates;
};

Located Locate(const std::vector<std::uint8_t>& bmp) {
    DecodeContext ctx;
    ReadBitmapBytes(ctx, bmp);
    Located out;
    ReadLuminance(ctx, bmp, out.Luminance);
    const LocalThreshold threshold(out.Luminance);
    out.Finders = FindFinderPatterns(out.Luminance, threshold);
    out.Candidates = GroupFinders(out.Finders, out.Luminance);
    return out;
}

// The module count the driver will take: the timing patterns' when both agree, else the
// finders' estimate.
int ModuleCount(const Located& located, const SymbolCandidate& c) {
    const TimingCount row = CountTimingModules(located.Luminance, c, false);
    const TimingCount column = CountTimingModules(located.Luminance, c, true);
    const bool symbolSize = row.Modules >= 21 && row.Modules <= 177 && (row.Modules - 21) % 4 == 0;
    return symbolSize && row.Modules == column.Modules ? row.Modules : c.Modules;
}

bool SameModules(const Grid2D<std::int16_t>& grid, const Symbol& s) {
    if (grid.Width() != s.Width || grid.Height() != s.Width) return false;
    for (int y = 0; y < s.Width; ++y) {
        for (int x = 0; x < s.Width; ++x) {
            if (grid.At(x, y) != (s.IsDark(x, y) ? 1 : 0)) return false;
        }
    }
    return true;
}

// What the stages found, for a failure's message.
std::string Describe(const Located& located) {
    std::string text = std::to_string(located.Finders.size()) + " finders:";
    for (const FinderPattern& f : located.Finders) {
        text += " (" + std::to_string(f.X) + ", " + std::to_string(f.Y) + " module " +
                std::to_string(f.ModuleX) + " x " + std::to_string(f.ModuleY) + ")";
    }
    text += "; candidates:";
    for (const SymbolCandidate& c : located.Candidates) {
        const TimingCount row = CountTimingModules(located.Luminance, c, false);
        const TimingCount column = CountTimingModules(located.Luminance, c, true);
        text += " (" + std::to_string(c.Orientation) + (c.Mirrored ? " mirrored" : "") + ", " +
                std::to_string(c.Modules) + " modules, timing " + std::to_string(row.Modules) +
                " / " + std::to_string(column.Modules) + ", levels " + std::to_string(c.DarkLevel) +
                " / " + std::to_string(c.LightLevel) + ")";
    }
    return text;
}

struct Expected {
    const Symbol* Modules;
    Placement Where;
    bool Reversed = false;
};

// Stands in for the driver's integrity check: takes the candidates in order, skips the
// mirrored reading of a group whose normal reading was read, and checks that each expected
// symbol is read by exactly one candidate, with its orientation, mirroring, reflectance and
// corners.
void ExpectReads(const std::vector<std::uint8_t>& bmp, const std::vector<Expected>& symbols) {
    const Located located = Locate(bmp);
    std::vector<int> readBy(symbols.size(), -1);
    int lastReadGroup = -1;
    for (std::size_t k = 0; k < located.Candidates.size(); ++k) {
        const SymbolCandidate& c = located.Candidates[k];
        if (c.Group == lastReadGroup) continue;
        const int n = ModuleCount(located, c);
        Grid2D<std::int16_t> grid;
        SampleCandidate(located.Luminance, c, n, grid);
        for (std::size_t e = 0; e < symbols.size(); ++e) {
            // A page may hold one symbol twice: each is told by where it lies.
            const Placement& p = symbols[e].Where;
            const auto origin = testing::SymbolToCanvas(p, n, n, 0, 0);
            const bool here = std::abs(CandidateCorners(c, n)[0].X - origin[0]) < 2 * p.Pitch &&
                              std::abs(CandidateCorners(c, n)[0].Y - origin[1]) < 2 * p.Pitch;
            if (!here || !SameModules(grid, *symbols[e].Modules)) continue;
            EXPECT_EQ(readBy[e], -1) << "symbol " << e << " read twice";
            readBy[e] = static_cast<int>(k);
            lastReadGroup = c.Group;
            EXPECT_EQ(c.Orientation, p.TurnDegrees) << "symbol " << e;
            EXPECT_EQ(c.Mirrored, p.Mirrored) << "symbol " << e;
            EXPECT_EQ(c.Reversed, symbols[e].Reversed) << "symbol " << e;
            EXPECT_EQ(c.Modules, n) << "finder estimate of symbol " << e;
            EXPECT_NEAR(c.ModulePitch, p.Pitch, 0.1 * p.Pitch) << "symbol " << e;
            const double own[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            const auto corners = CandidateCorners(c, n);
            for (int i = 0; i < 4; ++i) {
                const auto want = testing::SymbolToCanvas(p, n, n, own[i][0] * n, own[i][1] * n);
                EXPECT_NEAR(corners[static_cast<std::size_t>(i)].X, want[0], 1.0)
                    << "symbol " << e << " corner " << i;
                EXPECT_NEAR(corners[static_cast<std::size_t>(i)].Y, want[1], 1.0)
                    << "symbol " << e << " corner " << i;
            }
        }
    }
    for (std::size_t e = 0; e < symbols.size(); ++e)
        EXPECT_NE(readBy[e], -1) << "symbol " << e << " not read; " << Describe(located);
}

const Symbol& Version3() {
    static const Symbol s = Encode("https://example.org/velmira/anywhere", 3, 'M');
    return s;
}
const Symbol& Version7() {
    static const Symbol s = Encode("Velmira reads every symbol of the page, 2024-05-01", 7, 'H');
    return s;
}
const Symbol& Version10() {
    static const Symbol s = Encode("INVOICE 000123 / TOTAL 1,234.56 EUR / DUE 2024-06-30", 10, 'Q');
    return s;
}

TEST(AnywhereLocatorTest, LuminanceIsWeightedFromTheTopLeft) {
    // Each pixel's expected grey is worked out from BT.601 weights in 256ths by hand.
    struct Case {
        Rgb Colour;
        int Grey;
    };
    const Case cases[] = {{{255, 255, 255}, 255}, {{0, 0, 0}, 0},        {{255, 0, 0}, 76},
                          {{0, 255, 0}, 149},     {{0, 0, 255}, 28},     {{20, 30, 110}, 36},
                          {{250, 240, 205}, 239}, {{128, 128, 128}, 128}};
    const int width = static_cast<int>(std::size(cases));
    // Row 0 holds the colours, row 1 is black, so a bottom-up mix-up shows.
    const auto bmp = testing::MakeBmp24(
        width, 2, [&](int x, int y) { return y == 0 ? cases[x].Colour : testing::kBlack; });
    DecodeContext ctx;
    ReadBitmapBytes(ctx, bmp);
    LuminanceGrid lum;
    ReadLuminance(ctx, bmp, lum);
    ASSERT_EQ(lum.Width(), width);
    ASSERT_EQ(lum.Height(), 2);
    for (int x = 0; x < width; ++x) {
        EXPECT_EQ(lum.At(x, 0), cases[x].Grey) << "pixel " << x;
        EXPECT_EQ(lum.At(x, 1), 0) << "pixel " << x;
    }
    const std::vector<std::uint8_t> shorter(bmp.begin(), bmp.end() - 4);
    EXPECT_EQ(testing::KindOf([&] { ReadLuminance(ctx, shorter, lum); }), DecodeErrorKind::File);
}

TEST(AnywhereLocatorTest, FinderRunsMatchWholeAndFractionalModulesOnly) {
    struct Case {
        int Runs[5];
        bool Finder;
    };
    const Case cases[] = {
        {{1, 1, 3, 1, 1}, true},       {{2, 1, 4, 2, 1}, true},   // 1.5 px modules, rounded
        {{1, 2, 4, 1, 1}, true},       {{3, 2, 7, 3, 2}, true},   // 1.2 and 2.5 px
        {{30, 31, 89, 30, 30}, true},  {{4, 5, 11, 3, 5}, true},  // grey edges
        {{1, 1, 1, 1, 1}, false},      {{2, 1, 2, 1, 2}, false},  // timing patterns
        {{3, 3, 3, 3, 3}, false},      {{1, 1, 3, 1, 6}, false}, {{10, 10, 10, 10, 10}, false},
        {{10, 10, 60, 10, 10}, false}, {{1, 1, 2, 1, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FinderRunsMatch(c.Runs), c.Finder)
            << c.Runs[0] << ":" << c.Runs[1] << ":" << c.Runs[2] << ":" << c.Runs[3] << ":"
            << c.Runs[4];
    }
}

TEST(AnywhereLocatorTest, EachOrientationAndMirrorReadsOffCentreBesideText) {
    for (const int orientation : {0, 90, 180, 270}) {
        for (const bool mirrored : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(orientation) +
                         (mirrored ? ", mirrored" : ""));
            Page page(700, 500, kPaper);
            page.Text(20, 20, 680, 4, kInk);
            page.Fill(20, 100, 680, 103, kInk);  // a rule
            page.Fill(20, 130, 200, 300, kInk);  // a photo-like block
            page.Text(420, 130, 680, 12, kInk);
            Placement p = OnPage(250, 150, 4);
            p.TurnDegrees = orientation;
            p.Mirrored = mirrored;
            page.Draw(Version7(), p);
            ExpectReads(page.Bmp(), {{&Version7(), p}});
        }
    }
}

TEST(AnywhereLocatorTest, ReversedAndColouredSymbolsReadOnTheirOwnLevels) {
    struct Case {
        std::string Name;
        Rgb Page, Dark, Light;
        bool Reversed;
    };
    const Case cases[] = {
        {"light on dark", kDarkMode, kDarkMode, kLightModule, true},
        {"navy on cream", kCream, kNavy, kCream, false},
        {"maroon on cream", kCream, {110, 20, 30}, kCream, false},
        {"mid grey on white", kPaper, {120, 120, 120}, kPaper, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Page page(600, 400, c.Page);
        page.Text(20, 20, 580, 3, c.Reversed ? c.Light : c.Dark);
        Placement p = OnPage(330, 110, 3);
        p.Dark = c.Dark;
        p.Light = c.Light;
        p.Shade = c.Reversed ? Polarity::LightOnDark : Polarity::DarkOnLight;
        p.TurnDegrees = 90;
        page.Draw(Version3(), p);
        ExpectReads(page.Bmp(), {{&Version3(), p, c.Reversed}});
    }
}

TEST(AnywhereLocatorTest, FractionalPitchesReadNearestAndAveraged) {
    struct Case {
        double Pitch;
        bool Averaged;
    };
    for (const Case c : {Case{1.5, false}, Case{1.5, true}, Case{2.5, false}, Case{2.5, true},
                         Case{3.75, true}, Case{6.5, true}}) {
        for (const Symbol* s : {&Version3(), &Version10()}) {
            SCOPED_TRACE("pitch " + std::to_string(c.Pitch) + (c.Averaged ? " averaged" : "") +
                         ", version " + std::to_string(s->Version));
            Page page(800, 700, kPaper);
            page.Text(10, 10, 790, 2, kInk);
            Placement p = OnPage(123.4, 77.7, c.Pitch);
            p.Sample = c.Averaged ? Sampling::Area : Sampling::Nearest;
            page.Draw(*s, p);
            ExpectReads(page.Bmp(), {{s, p}});
        }
    }
}

TEST(AnywhereLocatorTest, SeveralSymbolsOnOnePageEachReadOnce) {
    // Four symbols of one size in a grid, so that finders of neighbours also form right
    // angles with equal sides, and a fifth of another size, turned and reversed on a panel.
    Page page(1000, 900, kPaper);
    page.Text(20, 10, 980, 2, kInk);
    std::vector<Expected> expected;
    const int turns[4] = {0, 90, 180, 270};
    for (int k = 0; k < 4; ++k) {
        Placement p = OnPage(40 + (k % 2) * 200, 60 + (k / 2) * 200, 5);
        p.TurnDegrees = turns[k];
        p.Mirrored = k == 3;
        page.Draw(Version3(), p);
        expected.push_back({&Version3(), p});
    }
    page.Fill(500, 450, 980, 880, kDarkMode);
    Placement reversed = OnPage(560, 520, 2.5);
    reversed.TurnDegrees = 180;
    reversed.Shade = Polarity::LightOnDark;
    reversed.Dark = kDarkMode;
    reversed.Light = kLightModule;
    reversed.Sample = Sampling::Area;
    page.Draw(Version10(), reversed);
    expected.push_back({&Version10(), reversed, true});
    Placement upright = OnPage(560, 80, 3);
    page.Draw(Version7(), upright);
    expected.push_back({&Version7(), upright});
    ExpectReads(page.Bmp(), expected);
}

TEST(AnywhereLocatorTest, TheTimingCountKeepsItsModulesThroughOneDamagedModule) {
    const Symbol& s = Version7();  // 45 modules a side, 31 runs between the finder rings
    struct Case {
        int Column, Row;  // the timing module flipped, or none
        int Runs;
    };
    for (const Case c : {Case{-1, -1, 31}, Case{8, 6, 29}, Case{21, 6, 29}, Case{6, 30, 29}}) {
        SCOPED_TRACE("flipped " + std::to_string(c.Column) + "," + std::to_string(c.Row));
        Symbol damaged = s;
        if (c.Column >= 0) {
            auto& m = damaged.Dark[static_cast<std::size_t>(c.Row) * s.Width + c.Column];
            m = m ? 0 : 1;
        }
        Page page(400, 400, kPaper);
        Placement p = OnPage(60, 70, 6.5);
        p.TurnDegrees = 270;
        page.Draw(damaged, p);
        const Located located = Locate(page.Bmp());
        ASSERT_FALSE(located.Candidates.empty());
        const SymbolCandidate& candidate = located.Candidates.front();
        const TimingCount row = CountTimingModules(located.Luminance, candidate, false);
        const TimingCount column = CountTimingModules(located.Luminance, candidate, true);
        EXPECT_EQ(row.Modules, s.Width);
        EXPECT_EQ(column.Modules, s.Width);
        const bool inRow = c.Row == 6;
        EXPECT_EQ(row.Runs, inRow ? c.Runs : 31);
        EXPECT_EQ(column.Runs, inRow || c.Column < 0 ? 31 : c.Runs);
        EXPECT_EQ(row.IrregularRuns + column.IrregularRuns, c.Column < 0 ? 0 : 1);
    }
}

TEST(AnywhereLocatorTest, FindersOfLabelsAModuleApartAreNeverGroupedAcrossLabels) {
    // Three version 2 labels, no quiet zone, one module apart: A, B to its right, C below it.
    // With a finder of each smudged away (A's bottom-left, B's top-right, C's bottom-left) no
    // label has three, but the top-left finders of A, B and C lie as the finders of a symbol
    // of 25 + 1 + 7 = 33 modules, with A's top-right finder on its top side.
    const Symbol& s = testing::Encode("LABEL 0001", 2, 'M');
    const int n = s.Width;
    constexpr int kPitch = 3;
    constexpr int kGap = 1;
    const int step = (n + kGap) * kPitch;
    Page page(2 * step + 2 * kPitch, 2 * step + 2 * kPitch, kPaper);
    const int origins[3][2] = {{kPitch, kPitch}, {kPitch + step, kPitch}, {kPitch, kPitch + step}};
    for (const auto& o : origins) {
        Placement p;
        p.Pitch = kPitch;
        p.Left = o[0];
        p.Top = o[1];
        page.Draw(s, p);
    }
    const int finder = 7 * kPitch;
    const int far = (n - 7) * kPitch;
    page.Fill(origins[0][0], origins[0][1] + far, origins[0][0] + finder,
              origins[0][1] + far + finder, kPaper);
    page.Fill(origins[1][0] + far, origins[1][1], origins[1][0] + far + finder,
              origins[1][1] + finder, kPaper);
    page.Fill(origins[2][0], origins[2][1] + far, origins[2][0] + finder,
              origins[2][1] + far + finder, kPaper);
    const Located located = Locate(page.Bmp());
    ASSERT_EQ(located.Finders.size(), 6u) << Describe(located);
    const auto labelOf = [&](int finderIndex) {
        const FinderPattern& f = located.Finders[static_cast<std::size_t>(finderIndex)];
        for (int k = 0; k < 3; ++k) {
            if (f.X >= origins[k][0] && f.X < origins[k][0] + n * kPitch && f.Y >= origins[k][1] &&
                f.Y < origins[k][1] + n * kPitch) {
                return k;
            }
        }
        return -1;
    };
    for (const SymbolCandidate& c : located.Candidates) {
        EXPECT_EQ(labelOf(c.Finders[0]), labelOf(c.Finders[1])) << Describe(located);
        EXPECT_EQ(labelOf(c.Finders[0]), labelOf(c.Finders[2])) << Describe(located);
    }
}

TEST(AnywhereLocatorTest, ThreeLoneFinderSquaresGiveNoSymbol) {
    // Three finder patterns where a version 3 symbol's would be, with nothing between them:
    // whatever candidate they make shows no timing pattern, so the driver drops it.
    Page page(400, 400, kPaper);
    page.Text(10, 10, 390, 2, kInk);
    const Symbol& s = Version3();
    Placement p;
    p.Left = p.Top = 100;
    p.Pitch = 4;
    page.Draw(testing::SymbolModules(s.Width, s.Width,
                                     [&](int c, int r) {
                                         return testing::ThreeFindersModule(s.Width, s.Width, c, r);
                                     }),
              p);
    const Located located = Locate(page.Bmp());
    EXPECT_EQ(located.Finders.size(), 3u);
    for (const SymbolCandidate& c : located.Candidates) {
        const TimingCount row = CountTimingModules(located.Luminance, c, false);
        const TimingCount column = CountTimingModules(located.Luminance, c, true);
        EXPECT_NE(row.Runs + 14, row.Modules);
        EXPECT_NE(column.Runs + 14, column.Modules);
        Grid2D<std::int16_t> grid;
        SampleCandidate(located.Luminance, c, c.Modules, grid);
        EXPECT_FALSE(SameModules(grid, s));
    }
}

}  // namespace
}  // namespace velmira::decoder

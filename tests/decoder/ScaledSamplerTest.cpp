#include "decoder/locate/ScaledSampler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "decoder/designed/BitmapReader.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;
using testing::Version1;

ScaledLocateOutcome Locate(DecodeContext& ctx, const std::vector<std::uint8_t>& bmp) {
    ReadBitmapBytes(ctx, bmp);
    return LocateScaledSymbol(ctx);
}

TEST(ScaledSamplerTest, WholePixelModulesGiveTheirPixelGridAndModules) {
    struct Case {
        int Pitch, QuietModules;
    };
    for (const Case c :
         {Case{1, 0}, Case{1, 4}, Case{3, 2}, Case{4, 0}, Case{4, 4}, Case{10, 1}, Case{13, 2}}) {
        SCOPED_TRACE("pitch " + std::to_string(c.Pitch) + ", quiet zone " +
                     std::to_string(c.QuietModules));
        DecodeContext ctx;
        const ScaledLocateOutcome out =
            Locate(ctx, testing::DrawSymbol(Version1(), testing::Framed(c.Pitch, c.QuietModules)));
        ASSERT_FALSE(out.Rejection.has_value());
        const double corner = c.Pitch * c.QuietModules;
        EXPECT_EQ(out.Grid.Left, corner);
        EXPECT_EQ(out.Grid.Top, corner);
        EXPECT_EQ(out.Grid.PitchX, c.Pitch);
        EXPECT_EQ(out.Grid.PitchY, c.Pitch);
        EXPECT_EQ(ctx.ModulePitchX, c.Pitch);
        EXPECT_EQ(ctx.ModulePitchY, c.Pitch);
        EXPECT_EQ(ctx.SymbolSize.Value(), 21);
        EXPECT_EQ(ctx.Version.Value(), 1);

        SampleScaledModules(ctx, out.Grid);
        for (int j = 0; j < 21; ++j) {
            for (int i = 0; i < 21; ++i) {
                ASSERT_EQ(ctx.ModuleMatrix(i, j), Version1().IsDark(i, j) ? 1 : 0) << i << "," << j;
            }
        }
    }
}

TEST(ScaledSamplerTest, TheTimingCountsMeetTheSizeChecksOfTheExactLocator) {
    // Pictures of whole-pixel modules that both locators count alike: the scaled one on the
    // timing patterns, the exact one on the box. Both must reject them in the same order with
    // the same warning, or accept them as the same version.
    struct Case {
        int Cols, Rows, Pitch;
        bool Accepted;
    };
    const Case cases[] = {
        {21, 23, 2, false},  // 23 - 17 is no multiple of 4 either: the shape comes first
        {25, 21, 3, false},   {23, 23, 2, false},  {19, 19, 3, false},
        {183, 183, 1, false},  // above version 40 too: the module count comes first
        {181, 181, 1, false}, {177, 177, 1, true}, {21, 21, 10, true},
        {17, 17, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + " modules of " +
                     std::to_string(c.Pitch));
        const auto bmp = testing::FinderTimingGridBmp(c.Cols, c.Rows, c.Pitch, 3);
        DecodeContext ctx;
        ctx.Version = 99;
        const ScaledLocateOutcome out = Locate(ctx, bmp);
        EXPECT_EQ(ctx.SymbolSize.Value(), c.Cols);
        EXPECT_EQ(ctx.SymbolHeight.Value(), c.Rows);
        EXPECT_EQ(out.Rejection.has_value(), !c.Accepted);
        EXPECT_EQ(ctx.Version.Value(), c.Accepted ? (c.Cols - 17) / 4 : 99);

        DecodeContext exact;
        ReadBitmapBytes(exact, bmp);
        const LocateOutcome expected = LocateSymbol(exact);
        ASSERT_EQ(expected.Rejection.has_value(), !c.Accepted);
        if (expected.Rejection) {
            EXPECT_EQ(out.Rejection->Text, expected.Rejection->Text);
            EXPECT_EQ(out.Rejection->Title, expected.Rejection->Title);
        } else {
            EXPECT_EQ(out.Grid.PitchX, expected.Box.ModulePitch.Value());
        }
    }
}

// A version 1 symbol of 4-pixel modules whose top-left finder pattern is redrawn as squares
// within squares: a dark ring `ring` pixels wide, a light one `gap` wide and a dark centre,
// still 28 pixels across in all.
std::vector<std::uint8_t> WithFinderRings(int ring, int gap) {
    constexpr int kPitch = 4, kMargin = 16, kFinder = 7 * kPitch;
    testing::Canvas canvas = testing::SymbolCanvas(Version1(), testing::Framed(kPitch, 4));
    for (int py = 0; py < kFinder; ++py) {
        for (int px = 0; px < kFinder; ++px) {
            const int depth = std::min({px, py, kFinder - 1 - px, kFinder - 1 - py});
            const bool dark = depth < ring || depth >= ring + gap;
            canvas.Set(kMargin + px, kMargin + py, dark ? testing::kBlack : testing::kWhite);
        }
    }
    return canvas.Bmp24();
}

TEST(ScaledSamplerTest, AFinderWhoseRunsAreNot11311IsNoFinder) {
    struct Case {
        int Ring, Gap;  // in pixels; modules are 4
        bool Fits;
    };
    const Case cases[] = {
        {4, 4, true},   // 1:1:3:1:1
        {5, 3, true},   // every run within a pixel of its share
        {4, 8, false},  // 1:2:1:2:1
        {8, 4, false},  // 2:1:1:1:2
        {6, 4, false},  // 1.5:1:2:1:1.5, the centre a module short
        {2, 2, false},  // 0.5:0.5:5:0.5:0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("ring " + std::to_string(c.Ring) + ", gap " + std::to_string(c.Gap));
        DecodeContext ctx;
        const auto bmp = WithFinderRings(c.Ring, c.Gap);
        const auto kind = KindOf([&] { Locate(ctx, bmp); });
        if (c.Fits) {
            EXPECT_FALSE(kind.has_value());
            EXPECT_EQ(ctx.Version.Value(), 1);
        } else {
            EXPECT_EQ(kind, DecodeErrorKind::NoFinder);
        }
    }
}

TEST(ScaledSamplerTest, APictureWithoutAFinderCornerIsNoFinder) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
    };
    const Case cases[] = {
        {"no dark pixel", testing::MakeBmp24(40, 40, [](int, int) { return testing::kWhite; })},
        {"all dark", testing::MakeBmp24(40, 40, [](int, int) { return testing::kBlack; })},
        {"a dark frame", testing::MakeBmp24(40, 40,
                                            [](int x, int y) {
                                                const bool edge =
                                                    x < 4 || y < 4 || x >= 36 || y >= 36;
                                                return edge ? testing::kBlack : testing::kWhite;
                                            })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        EXPECT_EQ(KindOf([&] { Locate(ctx, c.Bmp); }), DecodeErrorKind::NoFinder);
    }
}

// Not symmetric in column and row, so a transposed grid shows.
int Pattern(int col, int row) {
    return (3 * col + 7 * row) % 5 < 2 ? 1 : 0;
}

TEST(ScaledSamplerTest, SamplesThePixelAtEachModuleCentre) {
    // Only the pixel holding Left + (i + 1/2) × pitch, and the same down, holds the module's
    // value; every other pixel holds the opposite.
    const ScaledGrid grid{0.3, 2.6, 2.3, 3.7};
    const int modules = 21;
    DecodeContext ctx;
    ctx.PixelMask.Reset(52, 84, 0);
    for (int y = 0; y < 84; ++y) {
        for (int x = 0; x < 52; ++x) {
            const int i = static_cast<int>((x - grid.Left) / grid.PitchX);
            const int j = static_cast<int>((y - grid.Top) / grid.PitchY);
            if (x < grid.Left || y < grid.Top || i >= modules || j >= modules) continue;
            const bool centre = x == static_cast<int>(grid.Left + (i + 0.5) * grid.PitchX) &&
                                y == static_cast<int>(grid.Top + (j + 0.5) * grid.PitchY);
            ctx.PixelMask(x, y) =
                static_cast<std::int16_t>(centre ? Pattern(i, j) : 1 - Pattern(i, j));
        }
    }
    ctx.SymbolSize = modules;
    SampleScaledModules(ctx, grid);
    ASSERT_EQ(ctx.ModuleMatrix.Width(), modules);
    for (int j = 0; j < modules; ++j) {
        for (int i = 0; i < modules; ++i) {
            ASSERT_EQ(ctx.ModuleMatrix(i, j), Pattern(i, j)) << "module " << i << "," << j;
        }
    }
}

TEST(ScaledSamplerTest, FromFourPixelsAModuleIsTheMajorityOfTheNinePixelsRoundItsCentre) {
    // One module with its centre at pixel (5, 5) in a light picture: the centre pixel and
    // some of its eight neighbours dark.
    struct Case {
        double Pitch;
        bool CentreDark;
        int DarkNeighbours;
        std::int16_t Read;
    };
    const Case cases[] = {
        {4.0, true, 0, 0},  // a grey speck at the centre is outvoted
        {4.0, true, 3, 0},  {4.0, true, 4, 1}, {4.0, false, 5, 1},
        {6.5, true, 3, 0},  {3.9, true, 0, 1},  // below 4 pixels the centre decides
        {3.9, false, 8, 0},
    };
    const int neighbours[8][2] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1},
                                  {0, -1},  {0, 1}, {-1, 0}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pitch " + std::to_string(c.Pitch) + ", centre " +
                     (c.CentreDark ? "dark" : "light") + ", " + std::to_string(c.DarkNeighbours) +
                     " dark neighbours");
        DecodeContext ctx;
        ctx.PixelMask.Reset(12, 12, 0);
        ctx.PixelMask(5, 5) = c.CentreDark ? 1 : 0;
        for (int k = 0; k < c.DarkNeighbours; ++k)
            ctx.PixelMask(5 + neighbours[k][0], 5 + neighbours[k][1]) = 1;
        ctx.SymbolSize = 1;
        const double corner = 5.5 - c.Pitch / 2;
        SampleScaledModules(ctx, ScaledGrid{corner, corner, c.Pitch, c.Pitch});
        EXPECT_EQ(ctx.ModuleMatrix(0, 0), c.Read);
    }
}

TEST(ScaledSamplerTest, AGridReachingPastThePictureIsAnIndexError) {
    DecodeContext ctx;
    ctx.PixelMask.Reset(30, 30, 0);
    ctx.SymbolSize = 21;
    EXPECT_EQ(KindOf([&] {
                  SampleScaledModules(ctx, ScaledGrid{0, 0, 1.5, 1.0});
              }),
              DecodeErrorKind::Index);
    EXPECT_EQ(KindOf([&] {
                  SampleScaledModules(ctx, ScaledGrid{-0.6, 0, 1.0, 1.0});
              }),
              DecodeErrorKind::Index);
    // Both grids put the last centre in pixel 29, the picture's last; at 4 pixels the 3 × 3
    // round it reaches one pixel further.
    ctx.SymbolSize = 5;
    EXPECT_FALSE(KindOf([&] { SampleScaledModules(ctx, ScaledGrid{12, 12, 3.9, 3.9}); }));
    EXPECT_EQ(KindOf([&] {
                  SampleScaledModules(ctx, ScaledGrid{11.5, 11.5, 4.0, 4.0});
              }),
              DecodeErrorKind::Index);
}

}  // namespace
}  // namespace velmira::decoder

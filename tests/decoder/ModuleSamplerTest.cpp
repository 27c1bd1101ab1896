#include "decoder/locate/ModuleSampler.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/SymbolLocator.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

// Not symmetric in column and row, so a transposed grid shows.
int Pattern(int col, int row) {
    return (3 * col + 7 * row) % 5 < 2 ? 1 : 0;
}

TEST(ModuleSamplerTest, SamplesTheTopLeftPixelOfEachModule) {
    // Only the top-left pixel of a module holds its value; every other pixel holds the
    // opposite, so a sample from anywhere else in the module reads wrong.
    struct Case {
        int Margin, Pitch;
    };
    for (const Case c : {Case{16, 4}, Case{0, 4}, Case{5, 3}, Case{0, 1}}) {
        SCOPED_TRACE(std::to_string(c.Margin) + " margin, pitch " + std::to_string(c.Pitch));
        const int modules = 21;
        const int side = modules * c.Pitch + 2 * c.Margin;
        DecodeContext ctx;
        ctx.PixelMask.Reset(side, side, 0);
        for (int x = c.Margin; x < c.Margin + modules * c.Pitch; ++x) {
            for (int y = c.Margin; y < c.Margin + modules * c.Pitch; ++y) {
                const int v = Pattern((x - c.Margin) / c.Pitch, (y - c.Margin) / c.Pitch);
                const bool corner = (x - c.Margin) % c.Pitch == 0 && (y - c.Margin) % c.Pitch == 0;
                ctx.PixelMask(x, y) = static_cast<std::int16_t>(corner ? v : 1 - v);
            }
        }
        ctx.SymbolSize = modules;
        const int last = c.Margin + modules * c.Pitch - 1;
        const SymbolBox box{c.Margin, c.Margin, last, last, c.Pitch};
        SampleModules(ctx, box);
        ASSERT_EQ(ctx.ModuleMatrix.Width(), modules);
        ASSERT_EQ(ctx.ModuleMatrix.Height(), modules);
        for (int i = 0; i < modules; ++i) {
            for (int j = 0; j < modules; ++j) {
                ASSERT_EQ(ctx.ModuleMatrix(i, j), Pattern(i, j)) << "module " << i << "," << j;
            }
        }
    }
}

TEST(ModuleSamplerTest, ALocatedSymbolSamplesToItsModules) {
    const testing::Symbol symbol = *testing::EncodeString("Sampler check 0123", 2, 'L');
    for (const int quiet : {4, 0}) {
        SCOPED_TRACE(quiet);
        DecodeContext ctx;
        ReadBitmapBytes(ctx, testing::DrawSymbol(symbol, testing::Framed(4, quiet)));
        const LocateOutcome out = LocateSymbol(ctx);
        ASSERT_FALSE(out.Rejection.has_value());
        SampleModules(ctx, out.Box);
        ASSERT_EQ(ctx.ModuleMatrix.Width(), 25);
        for (int i = 0; i < 25; ++i) {
            for (int j = 0; j < 25; ++j) {
                ASSERT_EQ(ctx.ModuleMatrix(i, j), symbol.IsDark(i, j) ? 1 : 0) << i << "," << j;
            }
        }
    }
}

TEST(ModuleSamplerTest, ReplacesTheGridWithOneOfTheNewSize) {
    DecodeContext ctx;
    ctx.PixelMask.Reset(30, 30, 1);
    ctx.ModuleMatrix.Reset(45, 45, -200);
    ctx.SymbolSize = 21;
    SampleModules(ctx, SymbolBox{0, 0, 20, 20, 1});
    EXPECT_EQ(ctx.ModuleMatrix.Width(), 21);
    EXPECT_EQ(ctx.ModuleMatrix.Height(), 21);
    EXPECT_EQ(testing::CountCells(ctx.ModuleMatrix, 1), 21 * 21);
}

TEST(ModuleSamplerTest, SamplesOutsideThePictureAreIndexErrors) {
    struct Case {
        const char* Name;
        SymbolBox Box;
    };
    const Case cases[] = {
        {"no top edge", {-1, 0, 20, 20, 1}},
        {"no left edge", {0, -1, 20, 20, 1}},
        {"grid runs past the right and bottom", {10, 10, 30, 30, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ctx.PixelMask.Reset(30, 30, 0);
        ctx.SymbolSize = 21;
        EXPECT_EQ(KindOf([&] { SampleModules(ctx, c.Box); }), DecodeErrorKind::Index);
    }
}

}  // namespace
}  // namespace velmira::decoder

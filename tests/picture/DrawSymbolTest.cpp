// The one drawing of a test symbol: turns and mirroring, real pitches, grey edges, reversed
// and coloured symbols, drawing onto a shared canvas, and the files a canvas becomes.

#include "tests/support/DrawSymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "picture/PictureError.h"
#include "picture/PngPicture.h"
#include "tests/support/Canvas.h"

namespace velmira::testing {
namespace {

using Picture = std::vector<std::string>;

// The canvas row by row: '#' black, '.' white, '?' anything else.
Picture Rows(const Canvas& canvas) {
    Picture rows;
    for (int y = 0; y < canvas.Height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.Width(); ++x) {
            const Rgb c = canvas.At(x, y);
            row.push_back(c == kBlack ? '#' : c == kWhite ? '.' : '?');
        }
        rows.push_back(row);
    }
    return rows;
}

SymbolModules FromRows(const Picture& rows) {
    return SymbolModules(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()),
                         [&](int c, int r) { return rows[r][c] == '#'; });
}

TEST(DrawSymbolTest, MirrorsFirstThenTurnsClockwise) {
    const SymbolModules modules = FromRows({"#..", "##."});
    struct Case {
        bool Mirrored;
        int Degrees;
        Picture Want;
    };
    const Case cases[] = {
        {false, 0, {"#..", "##."}},       {false, 90, {"##", "#.", ".."}},
        {false, 180, {".##", "..#"}},     {false, 270, {"..", ".#", "##"}},
        {false, -90, {"..", ".#", "##"}}, {false, 360, {"#..", "##."}},
        {true, 0, {"..#", ".##"}},        {true, 90, {"..", "#.", "##"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Degrees) + (c.Mirrored ? " mirrored" : ""));
        EXPECT_EQ(Rows(SymbolCanvas(modules, {.Mirrored = c.Mirrored, .TurnDegrees = c.Degrees})),
                  c.Want);
    }
    EXPECT_THROW(SymbolCanvas(modules, {.TurnDegrees = 45}), std::invalid_argument);
}

TEST(DrawSymbolTest, APixelShowsTheModuleUnderItsCentreOrTheDarkShareItCovers) {
    const SymbolModules modules = FromRows({"#.#"});
    // 1.5 pixels a module: pixel centres 0.5, 1.5, 2.5, 3.5 fall in modules 0, 1, 1, 2; the
    // canvas is the 4.5 pixels cut to 4.
    EXPECT_EQ(Rows(SymbolCanvas(modules, {.Pitch = 1.5})), Picture{"#..#"});
    // Pixel 1 is half module 0, half module 1; pixel 2 all module 1.
    const Canvas grey = SymbolCanvas(modules, {.Pitch = 1.5, .Sample = Sampling::Area});
    const std::vector<int> want = {0, 128, 255, 0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(grey.At(x, 0).G, want[static_cast<std::size_t>(x)]) << x;
    }
    // Half a pixel in from the top left: the first column and row are half quiet zone.
    const Canvas shifted = SymbolCanvas(FromRows({"#"}), {.Pitch = 2,
                                                          .Left = 0.5,
                                                          .Top = 0.5,
                                                          .CanvasWidth = 3,
                                                          .CanvasHeight = 3,
                                                          .Sample = Sampling::Area});
    EXPECT_EQ(shifted.At(0, 0).R, 191);  // a quarter dark
    EXPECT_EQ(shifted.At(1, 0).R, 128);  // half dark
    EXPECT_EQ(shifted.At(1, 1).R, 0);
    EXPECT_EQ(shifted.At(2, 2).R, 191);
}

TEST(DrawSymbolTest, AReversedSymbolIsLightOnDarkInItsOwnColours) {
    const Rgb navy{0, 0, 128}, yellow{255, 255, 0};
    Placement reversed = Framed(1, 1);
    reversed.Shade = Polarity::LightOnDark;
    reversed.Dark = navy;
    reversed.Light = yellow;
    const Canvas canvas = SymbolCanvas(FromRows({"#."}), reversed);
    ASSERT_EQ(canvas.Width(), 4);
    ASSERT_EQ(canvas.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.At(x, y), x == 1 && y == 1 ? yellow : navy) << x << "," << y;
    }
}

TEST(DrawSymbolTest, OnASharedCanvasEachSymbolPaintsItsQuietZoneAndIsClipped) {
    const Rgb red{255, 0, 0};
    Canvas page(6, 3, red);
    const SymbolModules one = FromRows({"#"});
    DrawSymbol(page, one, Framed(1, 1));
    Placement second = Framed(1, 1);
    second.Left = 5;  // its quiet zone's right column falls off the page
    DrawSymbol(page, one, second);
    Picture rows = Rows(page);
    EXPECT_EQ(rows, (Picture{"...?..", ".#.?.#", "...?.."}));
    EXPECT_EQ(page.At(3, 1), red);
}

TEST(DrawSymbolTest, ACanvasBecomesTheSamePixelsAsBmpAndAsEveryPngLayout) {
    // Black, mid grey and white: the 1-bit layout keeps grey 128 as light.
    const Canvas canvas =
        SymbolCanvas(FromRows({"#."}), {.Pitch = 1.5, .CanvasHeight = 1, .Sample = Sampling::Area});
    ASSERT_EQ(canvas.At(1, 0).R, 128);
    using Colour = picture::PngLayout::Colour;
    struct Case {
        picture::PngLayout Layout;
        std::uint8_t Grey;  // what pixel (1, 0) becomes
    };
    const Case cases[] = {
        {{.Channels = Colour::Rgb}, 128},
        {{.Channels = Colour::Grey, .BitDepth = 8}, 128},
        {{.Channels = Colour::Grey, .BitDepth = 2}, 170},
        {{.Channels = Colour::Grey, .BitDepth = 1}, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Layout.BitDepth);
        Canvas want = canvas;
        want.Set(1, 0, {c.Grey, c.Grey, c.Grey});
        EXPECT_EQ(picture::PngToBmp24(canvas.Png(c.Layout)), want.Bmp24());
    }
    EXPECT_THROW(canvas.Png({.Channels = Colour::Rgb, .BitDepth = 3}), picture::PictureError);
}

}  // namespace
}  // namespace velmira::testing

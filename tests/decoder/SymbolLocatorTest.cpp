#include "decoder/locate/SymbolLocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/ModuleSampler.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;
using testing::Version1;

LocateOutcome Locate(DecodeContext& ctx, const std::vector<std::uint8_t>& bmp) {
    ReadBitmapBytes(ctx, bmp);
    return LocateSymbol(ctx);
}

TEST(SymbolLocatorTest, FindsTheBoxPitchAndVersionOfAVersion1Symbol) {
    struct Case {
        int QuietModules, First, Last;
    };
    for (const Case c : {Case{4, 16, 99}, Case{0, 0, 83}}) {
        SCOPED_TRACE(c.QuietModules);
        DecodeContext ctx;
        const LocateOutcome out =
            Locate(ctx, testing::DrawSymbol(Version1(), testing::Framed(4, c.QuietModules)));
        EXPECT_FALSE(out.Rejection.has_value());
        EXPECT_EQ(out.Box.BoxTop.Value(), c.First);
        EXPECT_EQ(out.Box.BoxLeft.Value(), c.First);
        EXPECT_EQ(out.Box.BoxBottom.Value(), c.Last);
        EXPECT_EQ(out.Box.BoxRight.Value(), c.Last);
        EXPECT_EQ(out.Box.ModulePitch.Value(), 4);
        EXPECT_EQ(ctx.SymbolSize.Value(), 21);
        EXPECT_EQ(ctx.SymbolHeight.Value(), 21);
        EXPECT_EQ(ctx.Version.Value(), 1);
    }
}

// The left and right edges are searched over half the picture's width, the top and bottom
// over half its height; on a picture that is not square, a slip between the two halves
// loses the symbol.
TEST(SymbolLocatorTest, WidthLimitsTheColumnSearchAndHeightTheRowSearch) {
    struct Case {
        const char* Name;
        int Width, Height, Left, Top;
    };
    for (const Case c : {Case{"landscape", 300, 100, 120, 8}, Case{"portrait", 100, 300, 8, 120}}) {
        SCOPED_TRACE(c.Name);
        const testing::Symbol& s = Version1();
        const auto bmp = testing::DrawSymbol(s, {.Pitch = 4,
                                                 .Left = static_cast<double>(c.Left),
                                                 .Top = static_cast<double>(c.Top),
                                                 .CanvasWidth = c.Width,
                                                 .CanvasHeight = c.Height});
        DecodeContext ctx;
        const LocateOutcome out = Locate(ctx, bmp);
        EXPECT_FALSE(out.Rejection.has_value()) << out.Rejection->Text;
        EXPECT_EQ(out.Box.BoxLeft.Value(), c.Left);
        EXPECT_EQ(out.Box.BoxTop.Value(), c.Top);
        EXPECT_EQ(out.Box.BoxRight.Value(), c.Left + 83);
        EXPECT_EQ(out.Box.BoxBottom.Value(), c.Top + 83);
        EXPECT_EQ(out.Box.ModulePitch.Value(), 4);
        EXPECT_EQ(ctx.Version.Value(), 1);
    }
}

TEST(SymbolLocatorTest, SizeChecksRejectInTheirOrder) {
    struct Case {
        int Cols, Rows, Pitch;
        const char* Text;  // nullptr: accepted
        const char* Title;
        int Version;  // when accepted
    };
    const Case cases[] = {
        // 22 - 17 is no multiple of 4 either: the shape check comes first.
        {22, 23, 2, "縦横のサイズが異なります", "形状異常", 0},
        {21, 25, 2, "縦横のサイズが異なります", "形状異常", 0},
        {23, 23, 2, "モジュール数が異常です", "サイズ異常", 0},
        {19, 19, 3, "モジュール数が異常です", "サイズ異常", 0},
        // (182 - 17) / 4 is above 40 too: the module count check comes first.
        {182, 182, 1, "モジュール数が異常です", "サイズ異常", 0},
        {181, 181, 1, "サイズが大きすぎます", "サイズ異常", 0},
        {177, 177, 1, nullptr, nullptr, 40},
        {21, 21, 10, nullptr, nullptr, 1},
        {25, 25, 3, nullptr, nullptr, 2},
        // No lower bound: 17 and 9 modules pass as versions 0 and -2.
        {17, 17, 2, nullptr, nullptr, 0},
        {9, 9, 2, nullptr, nullptr, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Cols) + " x " + std::to_string(c.Rows) + " modules of " +
                     std::to_string(c.Pitch));
        DecodeContext ctx;
        ctx.Version = 99;
        const LocateOutcome out = Locate(ctx, testing::FinderGridBmp(c.Cols, c.Rows, c.Pitch, 5));
        EXPECT_EQ(ctx.SymbolSize.Value(), c.Cols);
        EXPECT_EQ(ctx.SymbolHeight.Value(), c.Rows);
        if (c.Text == nullptr) {
            EXPECT_FALSE(out.Rejection.has_value());
            EXPECT_EQ(out.Box.ModulePitch.Value(), c.Pitch);
            EXPECT_EQ(ctx.Version.Value(), c.Version);
        } else {
            ASSERT_TRUE(out.Rejection.has_value());
            EXPECT_EQ(out.Rejection->Text, c.Text);
            EXPECT_EQ(out.Rejection->Title, c.Title);
            EXPECT_EQ(ctx.Version.Value(), 99) << "a rejection leaves Version alone";
        }
    }
}

TEST(SymbolLocatorTest, ModulesWiderThan10PixelsGiveNoPitch) {
    // 12-pixel modules of a 21-module grid: counts of -252, and -269 is no multiple of 4.
    DecodeContext wide;
    const LocateOutcome twelve = Locate(wide, testing::FinderGridBmp(21, 21, 12, 0));
    EXPECT_EQ(twelve.Box.ModulePitch.Value(), -1);
    ASSERT_TRUE(twelve.Rejection.has_value());
    EXPECT_EQ(twelve.Rejection->Text, "モジュール数が異常です");
    EXPECT_EQ(twelve.Rejection->Title, "サイズ異常");

    // 11-pixel modules: 11 × (17 + 4v) negated always passes the checks, and the grid of a
    // negative size cannot be made.
    for (const int version : {1, 2, 7}) {
        SCOPED_TRACE(version);
        const int modules = 17 + 4 * version;
        DecodeContext ctx;
        const LocateOutcome out = Locate(ctx, testing::FinderGridBmp(modules, modules, 11, 3));
        EXPECT_FALSE(out.Rejection.has_value());
        EXPECT_EQ(out.Box.ModulePitch.Value(), -1);
        EXPECT_EQ(ctx.SymbolSize.Value(), -11 * modules);
        EXPECT_EQ(ctx.SymbolHeight.Value(), -11 * modules);
        EXPECT_EQ(ctx.Version.Value(), (-11 * modules - 17) / 4);
        EXPECT_EQ(KindOf([&] { SampleModules(ctx, out.Box); }), DecodeErrorKind::EmptyArray);
    }
}

TEST(SymbolLocatorTest, ExtentsAreRoundedHalfToEven) {
    // 4-pixel modules, 84 pixels wide; dark pixels below the bottom edge stretch the box.
    struct Case {
        int ExtraRows;
        bool Rejected;
        int Height;
    };
    for (const Case c :
         {Case{1, false, 21}, Case{2, true, 22}, Case{4, true, 22}, Case{6, true, 22}}) {
        SCOPED_TRACE(c.ExtraRows);
        const testing::Symbol& s = Version1();
        testing::Canvas canvas = testing::SymbolCanvas(s, testing::Framed(4, 4));
        for (int y = 100; y < 100 + c.ExtraRows; ++y)
            canvas.Set(40, y, testing::kBlack);
        const auto bmp = canvas.Bmp24();
        DecodeContext ctx;
        const LocateOutcome out = Locate(ctx, bmp);
        EXPECT_EQ(ctx.SymbolSize.Value(), 21);
        EXPECT_EQ(ctx.SymbolHeight.Value(), c.Height);
        if (c.Rejected) {
            ASSERT_TRUE(out.Rejection.has_value());
            EXPECT_EQ(out.Rejection->Text, "縦横のサイズが異なります");
            EXPECT_EQ(out.Rejection->Title, "形状異常");
        } else {
            EXPECT_FALSE(out.Rejection.has_value());
            EXPECT_EQ(out.Box.BoxBottom.Value(), 99 + c.ExtraRows);
        }
    }
}

TEST(SymbolLocatorTest, HalfLimitsOfANinePixelPictureMeetInRow4) {
    // 9 / 2 = 4.5 rounds to 4: rows 0..4 are searched for the top, rows 8 down to 4 for the
    // bottom (likewise the columns), so row 4 belongs to both searches and row 5 to the
    // bottom only. Both pictures pass the size checks, as versions -4 and -2.
    struct Case {
        const char* Name;
        std::vector<std::pair<int, int>> Dark;
        int Top, Left, Bottom, Right;
    };
    const Case cases[] = {
        {"one pixel in the middle", {{4, 4}}, 4, 4, 4, 4},
        {"nothing dark in the upper half", {{0, 5}, {8, 7}}, -1, 0, 7, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        ReadBitmapBytes(ctx, testing::MakeBmp24(9, 9, [&](int x, int y) {
                            for (const auto& [dx, dy] : c.Dark) {
                                if (x == dx && y == dy) return testing::kBlack;
                            }
                            return testing::kWhite;
                        }));
        const LocateOutcome out = LocateSymbol(ctx);
        EXPECT_FALSE(out.Rejection.has_value());
        EXPECT_EQ(out.Box.BoxTop.Value(), c.Top);
        EXPECT_EQ(out.Box.BoxLeft.Value(), c.Left);
        EXPECT_EQ(out.Box.BoxBottom.Value(), c.Bottom);
        EXPECT_EQ(out.Box.BoxRight.Value(), c.Right);
    }
}

TEST(SymbolLocatorTest, APictureWithoutDarkPixelsIsAcceptedAndFailsWhenSampled) {
    DecodeContext ctx;
    const LocateOutcome out =
        Locate(ctx, testing::MakeBmp24(30, 30, [](int, int) { return testing::kWhite; }));
    EXPECT_FALSE(out.Rejection.has_value());
    EXPECT_EQ(out.Box.BoxTop.Value(), -1);
    EXPECT_EQ(out.Box.BoxLeft.Value(), -1);
    EXPECT_EQ(out.Box.BoxBottom.Value(), -1);
    EXPECT_EQ(out.Box.BoxRight.Value(), -1);
    EXPECT_EQ(out.Box.ModulePitch.Value(), 1);
    EXPECT_EQ(ctx.SymbolSize.Value(), 1);
    EXPECT_EQ(ctx.Version.Value(), -4);
    EXPECT_EQ(KindOf([&] { SampleModules(ctx, out.Box); }), DecodeErrorKind::Index);
}

TEST(SymbolLocatorTest, ADiagonalPastThePictureEdgeIsAnIndexError) {
    // A dark square of 5 × 5 pixels in the corner: the diagonal meets no light pixel before
    // it leaves the picture.
    DecodeContext ctx;
    ReadBitmapBytes(ctx, testing::MakeBmp24(5, 5, [](int, int) { return testing::kBlack; }));
    EXPECT_EQ(KindOf([&] { LocateSymbol(ctx); }), DecodeErrorKind::Index);
}

// The rows' shortcut must reject exactly as LocateSymbol does, or not at all: a symbol alone
// passes on to LocateSymbol, a symbol beside a block of text is rejected without it, and
// pictures at the edges of the search (blank, one row, no light pixel on the diagonal) leave
// the decision to LocateSymbol.
TEST(SymbolLocatorTest, RejectionFromRowsRejectsAsLocateSymbolDoes) {
    const testing::Symbol& s = Version1();
    const auto withBlock = [&](int width, int height, int x0, int y0, int x1, int y1) {
        testing::Canvas canvas(width, height);
        testing::DrawSymbol(canvas, s, {.Pitch = 4, .Left = 20, .Top = 20, .QuietModules = 4});
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                canvas.Set(x, y, testing::kBlack);
        }
        return canvas.Bmp24();
    };
    const auto plain = [](int width, int height, testing::Rgb colour) {
        return testing::MakeBmp24(width, height, [colour](int, int) { return colour; });
    };
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        bool RowsReject;
    };
    const Case cases[] = {
        {"alone", testing::DrawSymbol(s, testing::Framed(4, 4)), false},
        {"beside text", withBlock(300, 140, 150, 30, 280, 60), true},
        {"below text", withBlock(140, 300, 30, 150, 100, 280), true},
        // 170 px at 4 px a module: 42 modules, no symbol size.
        {"square with a block", withBlock(200, 200, 150, 150, 190, 190), true},
        {"dark pixel far off", withBlock(120, 120, 110, 110, 111, 111), true},
        {"blank", plain(40, 30, testing::kWhite), false},
        {"one row", plain(40, 1, testing::kBlack), false},
        {"all dark, no pitch", plain(30, 30, testing::kBlack), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext byColumns;
        DecodeContext byRows;
        ReadBitmapBytes(byColumns, c.Bmp);
        ReadBitmapBytes(byRows, c.Bmp);
        std::optional<LocateOutcome> located;
        try {
            located = LocateSymbol(byColumns);
        } catch (const DecodeError&) {
            // LocateSymbol failing is no rejection: the rows must not claim one.
        }
        const std::optional<SizeRejection> rows = RejectionFromRows(byRows);
        EXPECT_EQ(rows.has_value(), c.RowsReject);
        if (!rows) continue;
        ASSERT_TRUE(located && located->Rejection);
        EXPECT_EQ(rows->Text, located->Rejection->Text);
        EXPECT_EQ(rows->Title, located->Rejection->Title);
        EXPECT_EQ(byRows.SymbolSize.Value(), byColumns.SymbolSize.Value());
        EXPECT_EQ(byRows.SymbolHeight.Value(), byColumns.SymbolHeight.Value());
    }
}

}  // namespace
}  // namespace velmira::decoder

#include "app/FormQRImage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/app/FakePlatform.h"
#include "tests/app/TestPrinters.h"

namespace velmira::testing {
namespace {

using Line = FakePlatform::Line;

class FormQRImageTest : public ::testing::Test {
protected:
    void SetUp() override { form.Form_Load(); }

    FakePlatform platform;
    FormQRImage form{platform};
};

TEST_F(FormQRImageTest, ReSizeFitsTheWindowRoundThePicture) {
    // A screen that the largest of them fits on.
    platform.Screen = {0, 0, 38400, 24000};
    struct Case {
        int Width, Height;
    };
    for (const Case c : {Case{1, 1}, Case{84, 84}, Case{300, 120}, Case{708, 1000}}) {
        SCOPED_TRACE(::testing::Message() << c.Width << " x " << c.Height);
        form.SetPicture(QImage(c.Width, c.Height, QImage::Format_RGB32));
        form.ReSize_of_QRCode();
        const TwipsRect window = platform.Geometry(WindowId::FormQRImage);
        EXPECT_EQ(window.Width, c.Width * 15 + 360);
        EXPECT_EQ(window.Height, c.Height * 15 + 600);
    }
}

// On a screen of 1280 x 800 pixels a window 360 by 600 twips (24 by 40 pixels) larger than
// the picture fits a picture of 1256 x 760; a larger one shows scaled down to fit, keeping
// its aspect, while the picture that the decoder reads stays whole.
TEST_F(FormQRImageTest, PictureLargerThanTheScreenShowsScaledDownToFit) {
    struct Case {
        int Width, Height;
        int ShownWidth, ShownHeight;
    };
    const Case cases[] = {
        {1256, 760, 1256, 760},   // just fits
        {760, 761, 759, 760},     // one pixel too high
        {930, 930, 760, 760},     // a square symbol, too high
        {2512, 760, 1256, 380},   // too wide
        {4000, 1000, 1256, 314},  // too wide, and too high by less
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Width << " x " << c.Height);
        QImage picture(c.Width, c.Height, QImage::Format_RGB32);
        picture.fill(Qt::white);
        form.SetPicture(picture);
        form.ReSize_of_QRCode();
        EXPECT_EQ(platform.PictureBoxSize(PictureBoxId::FormQRImagePicture1),
                  (TwipsSize{c.ShownWidth * 15, c.ShownHeight * 15}));
        const TwipsRect window = platform.Geometry(WindowId::FormQRImage);
        EXPECT_LE(window.Width, platform.Screen.Width);
        EXPECT_LE(window.Height, platform.Screen.Height);
        EXPECT_EQ(form.Picture().size(), picture.size());
        EXPECT_DOUBLE_EQ(form.ShownScale(), static_cast<double>(c.ShownWidth) / c.Width);
    }
}

// A picture narrower than the caption needs leaves the window as wide as the caption where the
// caption is kept whole (the full profile); the designed reading keeps the designed width,
// 360 twips more than the picture, however narrow.
TEST_F(FormQRImageTest, WindowIsAsWideAsItsCaptionOnlyWhereTheCaptionIsKeptWhole) {
    platform.ImageCaptionWidth = 2400;
    struct Case {
        bool CaptionWhole;
        int Picture;
        int Width;
    };
    const Case cases[] = {
        {true, 21, 2400}, {true, 100, 2400},  {true, 200, 200 * 15 + 360},
        {false, 21, 675}, {false, 100, 1860}, {false, 200, 200 * 15 + 360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Picture << (c.CaptionWhole ? " kept" : " designed"));
        form.KeepCaptionWhole(c.CaptionWhole);
        form.SetPicture(QImage(c.Picture, c.Picture, QImage::Format_RGB32));
        form.ReSize_of_QRCode();
        const TwipsRect window = platform.Geometry(WindowId::FormQRImage);
        EXPECT_EQ(window.Width, c.Width);
        EXPECT_EQ(window.Height, c.Picture * 15 + 600);
        EXPECT_EQ(form.FittedSize(), (TwipsSize{c.Width, c.Picture * 15 + 600}));
    }
}

// Each symbol is outlined corner to corner in red on the picture as shown, numbered above
// its top-left corner on a filled label, and a black user line is told apart by its colour.
TEST_F(FormQRImageTest, OutlinesFollowTheCornersOnTheShownPicture) {
    const auto qr = PictureBoxId::FormQRImagePicture1;
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        QImage picture(scale == 1 ? 400 : 2512, scale == 1 ? 300 : 1520, QImage::Format_RGB32);
        form.SetPicture(picture);
        ASSERT_DOUBLE_EQ(form.ShownScale(), scale);
        platform.Lines.clear();
        platform.Labels.clear();
        const decoder::SymbolCorners corners{{{100, 80}, {200, 80}, {200, 180}, {100, 180}}};
        form.OutlineSymbols({corners});
        const auto at = [&](double pixels) { return pixels * scale * 15; };
        ASSERT_EQ(platform.Lines.size(), 4u);  // the edges
        ASSERT_EQ(platform.Labels.size(), 1u);
        EXPECT_EQ(platform.Labels[0].Text, QStringLiteral("1"));
        EXPECT_EQ(platform.Labels[0].Colour, 0xffe02020u);
        // The number stands above the symbol, at its left edge.
        EXPECT_DOUBLE_EQ(platform.Labels[0].Left, at(100));
        EXPECT_LT(platform.Labels[0].Top, at(80));
        for (int k = 0; k < 4; ++k) {
            const auto& from = corners[static_cast<std::size_t>(k)];
            const auto& to = corners[static_cast<std::size_t>((k + 1) % 4)];
            EXPECT_EQ(platform.Lines[static_cast<std::size_t>(k)],
                      (Line{qr, at(from.X), at(from.Y), at(to.X), at(to.Y), 0xffe02020}));
        }
        for (const Line& line : platform.Lines)
            EXPECT_EQ(line.Colour, 0xffe02020u);
    }
}

// Read as designed, the numbers stay thin seven-segment strokes above the symbol: a "1" is
// two strokes, and no label is drawn.
TEST_F(FormQRImageTest, DesignedReadingNumbersOutlinesInStrokes) {
    QImage picture(400, 300, QImage::Format_RGB32);
    form.SetPicture(picture);
    form.LabelNumbers(false);
    platform.Lines.clear();
    platform.Labels.clear();
    form.OutlineSymbols({{{{100, 80}, {200, 80}, {200, 180}, {100, 180}}}});
    EXPECT_TRUE(platform.Labels.empty());
    ASSERT_EQ(platform.Lines.size(), 4u + 2u);
    for (std::size_t k = 4; k < 6; ++k) {
        EXPECT_GE(std::min(platform.Lines[k].X1, platform.Lines[k].X2), 100 * 15.0);
        EXPECT_LT(std::max(platform.Lines[k].Y1, platform.Lines[k].Y2), 80 * 15.0);
    }
}

// The press point is kept as 16-bit twips, a tie rounding to even; each move draws one more
// black line from it to the pointer, unrounded.
TEST_F(FormQRImageTest, DraggingDrawsAFanFromThePressPoint) {
    const auto qr = PictureBoxId::FormQRImagePicture1;
    form.Picture1_MouseMove(50, 50);  // no press yet
    EXPECT_TRUE(platform.Lines.empty());

    form.Picture1_MouseDown(100.5, 201.5);
    form.Picture1_MouseMove(300.25, 400.75);
    form.Picture1_MouseMove(10, 20);
    form.Picture1_MouseUp();
    form.Picture1_MouseMove(70, 80);  // released

    const std::vector<Line> expected = {{qr, 100, 202, 300.25, 400.75, 0},
                                        {qr, 100, 202, 10, 20, 0}};
    EXPECT_EQ(platform.Lines, expected);

    form.Picture1_MouseDown(-0.5, 3.5);
    form.Picture1_MouseMove(1, 1);
    ASSERT_EQ(platform.Lines.size(), 3u);
    EXPECT_EQ(platform.Lines.back(), (Line{qr, 0, 4, 1, 1, 0}));
}

TEST_F(FormQRImageTest, PressBeyondSixteenBitTwipsStartsNoDrawing) {
    form.Picture1_MouseDown(32767.6, 10);
    form.Picture1_MouseMove(5, 5);
    EXPECT_TRUE(platform.Lines.empty());
}

}  // namespace
}  // namespace velmira::testing

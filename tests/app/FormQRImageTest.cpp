#include "app/FormQRImage.h"

#include <gtest/gtest.h>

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

#include "app/WindowPlacement.h"

#include <gtest/gtest.h>

#include "tests/app/TestPrinters.h"

namespace velmira::app {
namespace {

// A screen of 1280 x 800 pixels and the designed main window, 5310 x 2070 twips, in twips.
constexpr TwipsRect kScreen{0, 0, 19200, 12000};
constexpr int kGap = 100;
constexpr int kMainWidth = 5310;
constexpr int kMainHeight = 2070;

// Beside the main window where the screen has room for it; where every place beside it runs
// off the screen, over part of it, moved from the designed place just enough to stay on.
TEST(WindowPlacementTest, BesideTheMainWindowWhereTheScreenAllows) {
    struct Case {
        const char* What;
        TwipsRect Main;
        TwipsSize Window;
        TwipsRect Place;
    };
    const Case cases[] = {
        {"designed: 100 twips right of the main window, level with its top",
         {165, 735, kMainWidth, kMainHeight},
         {1470, 1350},
         {165 + 5310 + 100, 735, 1470, 1350}},
        {"just fits against the right edge",
         {3000, 0, kMainWidth, kMainHeight},
         {19200 - 8410, 1350},
         {8410, 0, 10790, 1350}},
        {"too low beside it: moved up, still on the right",
         {6930, 4770, kMainWidth, kMainHeight},
         {6000, 10950},
         {12340, 1050, 6000, 10950}},
        {"no room on the right: on the left, level with it",
         {13485, 4500, kMainWidth, kMainHeight},
         {10710, 6000},
         {13485 - 100 - 10710, 4500, 10710, 6000}},
        {"no room on either side: below, level with its left edge",
         {6930, 0, kMainWidth, kMainHeight},
         {9000, 6000},
         {6930, 2170, 9000, 6000}},
        {"no room beside or below: above, moved left to stay on the screen",
         {13000, 9930, kMainWidth, kMainHeight},
         {14000, 9000},
         {5200, 830, 14000, 9000}},
        {"room nowhere: a 690-pixel picture with the main window in the middle",
         {6930, 4770, kMainWidth, kMainHeight},
         {10710, 10950},
         {19200 - 10710, 1050, 10710, 10950}},
        {"room nowhere: a window the size of the screen",
         {6930, 4770, kMainWidth, kMainHeight},
         {19200, 12000},
         {0, 0, 19200, 12000}},
        {"room nowhere: a window larger than the screen keeps its top left corner on it",
         {6930, 4770, kMainWidth, kMainHeight},
         {25000, 15000},
         {0, 0, 25000, 15000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(PlaceBesideMainWindow(c.Main, c.Window, kScreen, kGap), c.Place);
    }
}

// A panel takes the top 30 pixels and the screen sits right of another one.
TEST(WindowPlacementTest, KeepsToTheAvailableAreaOfItsScreen) {
    const TwipsRect area{19200, 450, 19200, 11550};
    const TwipsRect main{19200 + 13485, 450, kMainWidth, kMainHeight};
    EXPECT_EQ(PlaceBesideMainWindow(main, {10710, 10950}, area, kGap),
              (TwipsRect{19200 + 13485 - 100 - 10710, 450, 10710, 10950}));
    const TwipsRect low{19200 + 100, 11000, kMainWidth, kMainHeight};
    EXPECT_EQ(PlaceBesideMainWindow(low, {1470, 1350}, area, kGap),
              (TwipsRect{19200 + 100 + 5310 + 100, 450 + 11550 - 1350, 1470, 1350}));
}

// A rectangle given in pixels, in twips.
constexpr TwipsRect Pixels(int left, int top, int width, int height) {
    return {left * 15, top * 15, width * 15, height * 15};
}

constexpr FrameExtents PixelExtents(int left, int right, int top, int bottom) {
    return {left * 15, right * 15, top * 15, bottom * 15};
}

// The frame of the picture window, extents included, lies wholly on the available area at the
// place asked for, or moved as little as possible onto it; the client area is what the frame
// leaves. openbox's frame is 1 pixel at the sides, 20 above (the title bar) and 5 below.
TEST(WindowPlacementTest, FrameWithItsExtentsLiesOnTheArea) {
    const FrameExtents openbox = PixelExtents(1, 1, 20, 5);
    struct Case {
        const char* What;
        TwipsRect Frame;
        FrameExtents Extents;
        TwipsRect Area;
        TwipsRect Client;
    };
    const Case cases[] = {
        {"a 650-pixel picture, its frame down to the screen's bottom edge",
         Pixels(606, 110, 674, 690), openbox, kScreen, Pixels(607, 130, 672, 665)},
        {"the same frame asked 15 pixels too low: moved up onto the screen",
         Pixels(606, 125, 674, 690), openbox, kScreen, Pixels(607, 130, 672, 665)},
        {"a 900-pixel picture shown at 760: the frame is the screen's height",
         Pixels(496, 0, 784, 800), openbox, kScreen, Pixels(497, 20, 782, 775)},
        {"asked off the left edge", Pixels(-50, 100, 674, 690), openbox, kScreen,
         Pixels(1, 120, 672, 665)},
        {"no frame: the client area is the frame", Pixels(606, 110, 674, 690), FrameExtents{},
         kScreen, Pixels(606, 110, 674, 690)},
        {"a thicker frame", Pixels(606, 110, 674, 690), PixelExtents(4, 4, 30, 4), kScreen,
         Pixels(610, 140, 666, 656)},
        {"below a panel of 30 pixels", Pixels(606, 120, 674, 690), openbox,
         Pixels(0, 30, 1280, 770), Pixels(607, 130, 672, 665)},
        {"larger than the screen: its top left corner, and the title bar, on it",
         Pixels(-10, -10, 1300, 900), openbox, kScreen, Pixels(1, 20, 1298, 875)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(ClientAreaOnArea(c.Frame, c.Extents, c.Area), c.Client);
    }
}

// After a read the main window grows until its text box is as high as its text needs, by
// half the screen's available height at most, moved up where it would run off the screen
// below; it never shrinks, and one already taller than half the screen stays as it is.
TEST(WindowPlacementTest, MainWindowGrowsForItsTextUpToHalfTheScreen) {
    struct Case {
        const char* What;
        TwipsRect Main;
        int TextBox;
        int Text;
        TwipsRect Area;
        TwipsRect Grown;
    };
    const TwipsRect designed{165, 735, kMainWidth, kMainHeight};
    const TwipsRect panel{0, 450, 19200, 11550};  // a panel takes the top 30 pixels
    const Case cases[] = {
        {"the text fits", designed, 1575, 1200, kScreen, designed},
        {"the text just fits", designed, 1575, 1575, kScreen, designed},
        {"three texts: taller by what the text lacks",
         designed,
         1575,
         2500,
         kScreen,
         {165, 735, kMainWidth, 2070 + 925}},
        {"a long text: half the screen",
         designed,
         1575,
         20000,
         kScreen,
         {165, 735, kMainWidth, 6000}},
        {"near the bottom: moved up to stay on the screen",
         {165, 9000, kMainWidth, kMainHeight},
         1575,
         3000,
         kScreen,
         {165, 12000 - 3495, kMainWidth, 3495}},
        {"half of the area below a panel",
         designed,
         1575,
         20000,
         panel,
         {165, 735, kMainWidth, 5775}},
        {"already taller than half the screen",
         {165, 735, kMainWidth, 8000},
         7505,
         9000,
         kScreen,
         {165, 735, kMainWidth, 8000}},
        {"a short text in a window made taller: never shrinks",
         {165, 735, kMainWidth, 4000},
         3505,
         1200,
         kScreen,
         {165, 735, kMainWidth, 4000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(GrownForText(c.Main, c.TextBox, c.Text, c.Area), c.Grown);
    }
}

}  // namespace
}  // namespace velmira::app

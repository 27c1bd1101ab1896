#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "decoder/support/CheckedArray.h"
#include "decoder/support/Rounding.h"
#include "tests/decoder/DecoderTestSupport.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

TEST(RoundingTest, RoundsToNearestWithTiesToEven) {
    struct Case {
        int A, B, Expected;
    };
    const Case cases[] = {
        {5, 2, 2},   {7, 2, 4},   {9, 2, 4},     {11, 2, 6},        {8, 2, 4},
        {1, 2, 0},   {3, 2, 2},   {-5, 2, -2},   {-7, 2, -4},       {-3, 2, -2},
        {-1, 2, 0},  {5, -2, -2}, {7, 3, 2},     {8, 3, 3},         {-7, 3, -2},
        {-8, 3, -3}, {84, 4, 21}, {85, 4, 21},   {86, 4, 22},       {90, 4, 22},
        {94, 4, 24}, {88, 4, 22}, {84, -1, -84}, {32767, 1, 32767}, {-32768, 2, -16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.A) + " / " + std::to_string(c.B));
        EXPECT_EQ(RoundedQuotient(c.A, c.B).Value(), c.Expected);
    }
}

TEST(RoundingTest, AQuotientOutside16BitsOverflows) {
    EXPECT_EQ(KindOf([] { RoundedQuotient(-32768, -1); }), DecodeErrorKind::Overflow);
    EXPECT_THROW(RoundedQuotient(1, 0), DecodeError);
}

TEST(Grid2DTest, EveryIndexOutsideTheGridIsAnIndexError) {
    Grid2D<std::int16_t> grid;
    grid.Reset(3, 2, 7);
    EXPECT_EQ(grid.Width(), 3);
    EXPECT_EQ(grid.Height(), 2);
    grid.At(2, 1) = 5;
    EXPECT_EQ(grid(2, 1), 5);
    EXPECT_EQ(grid(0, 0), 7);
    struct Case {
        int X, Y;
    };
    const Case outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}, {-1, -1}, {32767, 0}};
    for (const Case& c : outside) {
        SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
        EXPECT_EQ(KindOf([&] { grid.At(c.X, c.Y); }), DecodeErrorKind::Index);
    }
    // (x, y) is column first: (1, 2) is outside a grid 3 wide and 2 high, (2, 1) inside.
    const Grid2D<std::int16_t>& constGrid = grid;
    EXPECT_EQ(KindOf([&] { constGrid.At(1, 2); }), DecodeErrorKind::Index);
    EXPECT_EQ(KindOf([&] { grid.Row(2); }), DecodeErrorKind::Index);
}

TEST(Grid2DTest, AnEmptyOrNegativeDimensionIsRefused) {
    struct Case {
        long long Width, Height;
    };
    const Case cases[] = {{0, 5}, {5, 0}, {0, 0}, {-1, 3}, {3, -231}, {-231, -231}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Width) + " x " + std::to_string(c.Height));
        Grid2D<std::int16_t> grid;
        EXPECT_EQ(KindOf([&] { grid.Reset(c.Width, c.Height); }), DecodeErrorKind::EmptyArray);
    }
}

TEST(Grid2DTest, ResetReplacesContentsAndSize) {
    Grid2D<std::int16_t> grid;
    grid.Reset(4, 4, 1);
    grid.Reset(2, 3);
    EXPECT_EQ(grid.Width(), 2);
    EXPECT_EQ(grid.Height(), 3);
    EXPECT_EQ(grid(1, 2), 0);
    EXPECT_EQ(KindOf([&] { grid.At(3, 0); }), DecodeErrorKind::Index);
}

TEST(CheckedArrayTest, IndexAndEmptySizeErrors) {
    CheckedArray<Int16> array;
    EXPECT_EQ(KindOf([&] { array.At(0); }), DecodeErrorKind::Index);
    EXPECT_EQ(KindOf([&] { array.Reset(0); }), DecodeErrorKind::EmptyArray);
    EXPECT_EQ(KindOf([&] { array.Reset(-4); }), DecodeErrorKind::EmptyArray);
    array.Reset(3, 9);
    EXPECT_EQ(array.Size(), 3);
    array[2] = 4;
    EXPECT_EQ(array.At(2).Value(), 4);
    EXPECT_EQ(array.At(0).Value(), 9);
    EXPECT_EQ(KindOf([&] { array.At(-1); }), DecodeErrorKind::Index);
    EXPECT_EQ(KindOf([&] { array.At(3); }), DecodeErrorKind::Index);
    array.Reset(1);
    EXPECT_EQ(array.Size(), 1);
    EXPECT_EQ(array.At(0).Value(), 0);
    EXPECT_EQ(KindOf([&] { array.At(1); }), DecodeErrorKind::Index);
}

}  // namespace
}  // namespace velmira::decoder

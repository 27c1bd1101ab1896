/*
 * Checks how the bytes of a 24-bit BMP become ctx.PixelMask, and which error kind each unreadable
 * input gives. Pictures come from MakeBmp24 or White; failing ones are then made by patching the
 * width at byte 18 or the height at byte 22 and resizing the buffer, so that the intended check
 * fails rather than another. ReadBitmapBytes takes the bytes from memory and ReadBitmap from a
 * path, which may also be a named pipe. Both leave their results in the DecodeContext passed in,
 * which can be used again for a second picture.
 */
#include "decoder/designed/BitmapReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/BmpBuilder.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;
using testing::MakeBmp24;
using testing::PatchLe32;
using testing::Rgb;

// Serves as a light background and, as White(1, 1), as a plain source of a well-formed header.
// Tests that patch a new size into that header must also resize the buffer to 54 bytes plus the
// rows claimed, unless a short buffer is what they test.
std::vector<std::uint8_t> White(int width, int height) {
    return MakeBmp24(width, height, [](int, int) { return testing::kWhite; });
}

TEST(BitmapReaderTest, RowStrideIsThreeBytesAPixelPaddedToFour) {
    struct Case {
        int Width, Stride;
    };
    // Width 5 needs 15 bytes and is padded to 16, width 21 needs 63 and is padded to 64. Widths 4
    // and 84 already end on a multiple of four and get no padding.
    for (const Case c : {Case{1, 4}, Case{4, 12}, Case{5, 16}, Case{21, 64}, Case{84, 252}}) {
        SCOPED_TRACE(c.Width);
        DecodeContext ctx;
        ReadBitmapBytes(ctx, White(c.Width, 2));
        EXPECT_EQ(ctx.RowStride.Value(), c.Stride);
        EXPECT_EQ(ctx.HeaderWidth.Value(), c.Width);
        EXPECT_EQ(ctx.HeaderHeight.Value(), 2);
        EXPECT_EQ(ctx.ImageWidth.Value(), c.Width);
        EXPECT_EQ(ctx.ImageHeight.Value(), 2);
        EXPECT_EQ(ctx.PixelMask.Width(), c.Width);
        EXPECT_EQ(ctx.PixelMask.Height(), 2);
    }
}

TEST(BitmapReaderTest, OnlyABlueByteBelow128IsDark) {
    struct Case {
        const char* Name;
        Rgb Colour;
        int Dark;
    };
    // Brightness plays no part: yellow is dark because its blue byte is 0, while pure blue is
    // light. The pairs at 127 and 128 fix the threshold from both sides.
    const Case cases[] = {
        {"blue 127", {255, 255, 127}, 1}, {"blue 128", {0, 0, 128}, 0},
        {"red", {255, 0, 0}, 1},          {"yellow", {255, 255, 0}, 1},
        {"blue", {0, 0, 255}, 0},         {"grey 128", {128, 128, 128}, 0},
        {"grey 127", {127, 127, 127}, 1}, {"black", {0, 0, 0}, 1},
        {"white", {255, 255, 255}, 0},
    };
    const int n = static_cast<int>(std::size(cases));
    DecodeContext ctx;
    // Each case becomes one pixel of a single row, so x is also the index into the cases.
    ReadBitmapBytes(ctx, MakeBmp24(n, 1, [&](int x, int) { return cases[x].Colour; }));
    for (int x = 0; x < n; ++x) {
        SCOPED_TRACE(cases[x].Name);
        EXPECT_EQ(ctx.PixelMask(x, 0), cases[x].Dark);
    }
}

TEST(BitmapReaderTest, TheFirstStoredRowIsTheBottomOfThePicture) {
    // 3 × 2 pixels written by hand: stored row 0 dark, light, light; stored row 1 light,
    // light, dark. Rows are 9 bytes of pixels and 3 of padding.
    std::vector<std::uint8_t> bytes(54 + 2 * 12, 255);
    // Only width and height are patched in. The rest of the header stays 255, so this read also
    // has to succeed without a valid signature or pixel offset.
    PatchLe32(bytes, 18, 3);
    PatchLe32(bytes, 22, 2);
    const int storedDark[2] = {0, 2};  // the dark x of each stored row
    // Clears all three bytes of one pixel in each stored row. For j = 1 and x = 2 that is 54 + 12
    // + 6 = 72 up to 74.
    for (int j = 0; j < 2; ++j) {
        for (int k = 0; k < 3; ++k)
            bytes[54 + 12 * j + 3 * storedDark[j] + k] = 0;
    }
    DecodeContext ctx;
    ReadBitmapBytes(ctx, bytes);
    // The stored rows appear here in reverse: stored row 1, dark at x = 0 or 2 as set above, is y
    // = 0.
    const int expected[2][3] = {{0, 0, 1}, {1, 0, 0}};  // [y][x], y = 0 at the top
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(ctx.PixelMask(x, y), expected[y][x]) << x << "," << y;
    }
}

TEST(BitmapReaderTest, RowPaddingAndGreenAndRedAreNeverLookedAt) {
    // Width 5: 15 bytes of pixels and one byte of padding a row. Dark padding, and dark red
    // and green bytes, must leave every pixel light.
    std::vector<std::uint8_t> bytes = White(5, 2);
    // Within a pixel the bytes are blue, green, red. Offsets 1 and 2 are cleared and offset 0
    // stays 255, so all 5 × 2 = 10 pixels must be light.
    for (int j = 0; j < 2; ++j) {
        bytes[54 + 16 * j + 15] = 0;
        for (int x = 0; x < 5; ++x) {
            bytes[54 + 16 * j + 3 * x + 1] = 0;
            bytes[54 + 16 * j + 3 * x + 2] = 0;
        }
    }
    DecodeContext ctx;
    ReadBitmapBytes(ctx, bytes);
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 0), 10);
}

TEST(BitmapReaderTest, PixelDataIsReadFromOffset54WhateverTheHeaderSays) {
    // Two rows that differ: read from the stored offset (one row further on) the top row
    // would be lost.
    std::vector<std::uint8_t> bytes =
        MakeBmp24(4, 2, [](int x, int y) { return x == y ? testing::kBlack : testing::kWhite; });
    // Bytes 10 to 13 of a BMP header hold the offset of the pixel data; here they claim 66 instead
    // of 54.
    PatchLe32(bytes, 10, 54 + 12);
    DecodeContext ctx;
    ReadBitmapBytes(ctx, bytes);
    EXPECT_EQ(ctx.PixelMask(0, 0), 1);
    EXPECT_EQ(ctx.PixelMask(1, 1), 1);
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 1), 2);
    // The header is kept as it was stored, with the misleading offset still in it.
    EXPECT_EQ(ctx.BmpHeader[10], 54 + 12);
}

TEST(BitmapReaderTest, SizesOutsideTheAcceptedRangeOverflow) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    };
    std::vector<std::uint8_t> topDown = MakeBmp24(
        4, 3, [](int, int) { return testing::kWhite; }, /*topDown=*/true);
    std::vector<std::uint8_t> wide = White(1, 1);
    // 40000 pixels take 120000 bytes, already a multiple of four. With the whole row present, the
    // width is the only thing left to refuse.
    wide.resize(54 + 120000, 255);
    PatchLe32(wide, 18, 40000);
    std::vector<std::uint8_t> tall = White(1, 1);
    PatchLe32(tall, 22, 40000);
    tall.resize(54 + 4 * 40000, 255);
    std::vector<std::uint8_t> topByte = White(1, 1);
    // The buffer still holds a single pixel, yet Overflow is expected and not File: the size has
    // to be judged before the length of the data.
    PatchLe32(topByte, 18, 0x80000001U);
    const Case cases[] = {{"top-down", topDown},
                          {"width 40000", wide},
                          {"height 40000", tall},
                          {"width with top byte 128", topByte}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        EXPECT_EQ(KindOf([&] { ReadBitmapBytes(ctx, c.Bytes); }), DecodeErrorKind::Overflow);
    }
}

// A size the decoder cannot read is said in pixels first, the failing arithmetic after it,
// for a BMP and for a size refused before any picture is converted alike.
TEST(BitmapReaderTest, ASizeErrorSaysThePictureSizeBeforeTheArithmetic) {
    struct Case {
        const char* Name;
        int Width, Height;
        std::string Detail;
    };
    // The width limit comes from the byte column of a pixel. At x = 10922 it is 3 × 10922 = 32766,
    // which fits in 16 signed bits; at x = 10923 it is 32769, which does not.
    const Case cases[] = {
        {"one pixel too wide", 10924, 1,
         "the picture is 10,924 px wide; the decoder reads pictures up to 10,923 px wide "
         "(byte column 3 × 10923 does not fit in 16 signed bits)"},
        {"wider than 16 bits", 40000, 1,
         "the picture is 40,000 px wide; the decoder reads pictures up to 10,923 px wide "
         "(40000 does not fit in 16 signed bits)"},
        {"taller than 16 bits", 1, 40000,
         "the picture is 40,000 px tall; the decoder reads pictures up to 32,767 px tall "
         "(40000 does not fit in 16 signed bits)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::uint8_t> bytes = White(1, 1);
        PatchLe32(bytes, 18, static_cast<std::uint32_t>(c.Width));
        PatchLe32(bytes, 22, static_cast<std::uint32_t>(c.Height));
        // Rounds the row up to a multiple of four by integer division: for 10924 pixels, 32772 + 3
        // = 32775, divided by 4 is 8193, times 4 is 32772. Supplying every claimed byte keeps a
        // File error from hiding the size error.
        bytes.resize(54 + static_cast<std::size_t>((3 * c.Width + 3) / 4 * 4) * c.Height, 255);
        DecodeContext ctx;
        const auto read = testing::ErrorOf([&] { ReadBitmapBytes(ctx, bytes); });
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Kind(), DecodeErrorKind::Overflow);
        EXPECT_EQ(read->Detail(), c.Detail);
        // RequireReadableSize sees only the two numbers, and must word the refusal exactly as the
        // reader does.
        const auto refused = testing::ErrorOf([&] { RequireReadableSize(c.Width, c.Height); });
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->Detail(), c.Detail);
    }
    std::vector<std::uint8_t> topDown = White(1, 1);
    // The cast wraps -3 to 4294967293, whose four bytes are the two's complement form that a
    // signed height field has.
    PatchLe32(topDown, 22, static_cast<std::uint32_t>(-3));
    DecodeContext ctx;
    const auto read = testing::ErrorOf([&] { ReadBitmapBytes(ctx, topDown); });
    ASSERT_TRUE(read.has_value());
    // rfind with position 0 can match only at the start, so a result of 0 means the message begins
    // with this text. The end is checked separately, and the number between them is left open.
    EXPECT_EQ(read->Detail().rfind("the picture's height is negative, as in a top-down bitmap", 0),
              0U)
        << read->Detail();
    EXPECT_NE(read->Detail().find("does not fit in 32 signed bits)"), std::string::npos);
}

TEST(BitmapReaderTest, PicturesUpTo10923PixelsWideAreBinarized) {
    // The single dark pixel sits in the last column, where the byte offset is largest, so an
    // offset that went wrong near the limit would lose or move it.
    const auto lastDark = [](int width) {
        return MakeBmp24(width, 1, [=](int x, int) {
            return x == width - 1 ? testing::kBlack : testing::kWhite;
        });
    };
    DecodeContext ctx;
    ReadBitmapBytes(ctx, lastDark(10923));
    EXPECT_EQ(ctx.ImageWidth.Value(), 10923);
    EXPECT_EQ(ctx.PixelMask(10922, 0), 1);
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 1), 1);

    // The blue byte of x = 10923 sits at byte 32769 of the row, past 16 bits.
    DecodeContext wider;
    EXPECT_EQ(KindOf([&] { ReadBitmapBytes(wider, lastDark(10924)); }), DecodeErrorKind::Overflow);
}

TEST(BitmapReaderTest, AZeroWidthOrHeightIsAnEmptyArray) {
    // A picture without pixels needs no bytes after the header, so the 54 bytes are complete and
    // the error must be EmptyArray, not File.
    for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        std::vector<std::uint8_t> bytes = White(1, 1);
        bytes.resize(54);
        PatchLe32(bytes, 18, static_cast<std::uint32_t>(width));
        PatchLe32(bytes, 22, static_cast<std::uint32_t>(height));
        DecodeContext ctx;
        EXPECT_EQ(KindOf([&] { ReadBitmapBytes(ctx, bytes); }), DecodeErrorKind::EmptyArray);
    }
}

TEST(BitmapReaderTest, AShortFileIsAFileError) {
    std::vector<std::uint8_t> noHeader = White(4, 4);
    // One byte less than the 54-byte header.
    noHeader.resize(53);
    std::vector<std::uint8_t> lastByteMissing = White(4, 4);
    // Rows of 4 pixels are 12 bytes without padding, so the byte removed belongs to a pixel.
    lastByteMissing.pop_back();
    // 30000 × 30000 claimed in 60 bytes: refused before 2.7 GB of rows are asked for.
    std::vector<std::uint8_t> huge = White(2, 1);
    huge.resize(60);
    PatchLe32(huge, 18, 30000);
    PatchLe32(huge, 22, 30000);
    struct Case {
        const char* Name;
        // Held by reference, so the vectors must outlive the cases; this is why even the empty one
        // is a named local.
        const std::vector<std::uint8_t>& Bytes;
    };
    const std::vector<std::uint8_t> empty;
    for (const Case& c : {Case{"empty", empty}, Case{"53 bytes", noHeader},
                          Case{"one pixel byte missing", lastByteMissing},
                          Case{"60 bytes claiming 30000 x 30000", huge}}) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        EXPECT_EQ(KindOf([&] { ReadBitmapBytes(ctx, c.Bytes); }), DecodeErrorKind::File);
    }
}

// Pixels are read three bytes at a time and padding never, so the padding after the last
// stored row (the picture's top row) may be missing; one byte of pixels may not.
TEST(BitmapReaderTest, OnlyThePaddingAfterTheLastRowMayBeMissing) {
    // 3 pixels a row: 9 bytes of pixels and 3 of padding. The top row is dark.
    const std::vector<std::uint8_t> whole =
        MakeBmp24(3, 2, [](int, int y) { return y == 0 ? testing::kBlack : testing::kWhite; });
    ASSERT_EQ(whole.size(), 54u + 2 * 12);
    const testing::ScratchDir dir;
    struct Case {
        std::size_t Missing;
        bool Readable;
    };
    // Removing 3 bytes takes the whole padding and 1 takes part of it. Removing 4 also takes the
    // red byte of the last pixel, which is an error although red does not decide whether a pixel
    // is dark.
    for (const Case c : {Case{3, true}, Case{1, true}, Case{4, false}}) {
        SCOPED_TRACE(c.Missing);
        std::vector<std::uint8_t> bytes = whole;
        bytes.resize(bytes.size() - c.Missing);
        const std::string path = dir.Write("short.bmp", bytes);
        // Both entry points must agree on the same shortened bytes.
        for (const bool fromFile : {false, true}) {
            SCOPED_TRACE(fromFile ? "file" : "bytes");
            DecodeContext ctx;
            const auto read = [&] {
                fromFile ? ReadBitmap(ctx, path) : ReadBitmapBytes(ctx, bytes);
            };
            if (!c.Readable) {
                EXPECT_EQ(KindOf(read), DecodeErrorKind::File);
                continue;
            }
            ASSERT_NO_THROW(read());
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(ctx.PixelMask(x, 0), 1) << x;
                EXPECT_EQ(ctx.PixelMask(x, 1), 0) << x;
            }
        }
    }
}

TEST(BitmapReaderTest, ReadsAFileByPathAndFailsOnAMissingOne) {
    testing::ScratchDir dir;
    const std::string path = dir.Write("picture.bmp", MakeBmp24(3, 3, [](int x, int) {
                                           return x == 1 ? testing::kBlack : testing::kWhite;
                                       }));
    DecodeContext ctx;
    ReadBitmap(ctx, path);
    EXPECT_EQ(ctx.ImageWidth.Value(), 3);
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 1), 3);
    EXPECT_EQ(ctx.PixelMask(1, 2), 1);

    EXPECT_EQ(KindOf([&] { ReadBitmap(ctx, dir.Path() + "/missing.bmp"); }), DecodeErrorKind::File);
    // The path of a directory exists but cannot be read as a file, and has to give the same error
    // kind as a missing one.
    EXPECT_EQ(KindOf([&] { ReadBitmap(ctx, dir.Path()); }), DecodeErrorKind::File);
}

// Writes `bytes` into a named pipe on its own thread while the reader takes them.
void ReadThroughPipe(DecodeContext& ctx, const std::vector<std::uint8_t>& bytes) {
    testing::ScratchDir dir;
    const std::string path = dir.Path() + "/pipe.bmp";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    });
    try {
        ReadBitmap(ctx, path);
    } catch (...) {
        // The thread must be joined before the exception leaves: destroying a joinable std::thread
        // ends the program, and the writer still uses `path` and `bytes` by reference.
        writer.join();
        throw;
    }
    writer.join();
}

TEST(BitmapReaderTest, APipeIsReadAsFarAsItsHeaderAndNoFurtherAhead) {
    DecodeContext ctx;
    ReadThroughPipe(ctx, MakeBmp24(3, 2, [](int x, int) {
                        return x == 0 ? testing::kBlack : testing::kWhite;
                    }));
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 1), 2);

    // 32767 × 32767 claimed by 60 bytes: the 3 GB are never set aside, and the failed read
    // keeps no buffer.
    std::vector<std::uint8_t> lying = White(2, 1);
    // Leaves 6 bytes after the header, the two pixels of the original row without their padding.
    lying.resize(60);
    PatchLe32(lying, 18, 32767);
    PatchLe32(lying, 22, 32767);
    EXPECT_EQ(KindOf([&] { ReadThroughPipe(ctx, lying); }), DecodeErrorKind::File);
    EXPECT_EQ(ctx.FileBytes.Capacity(), 0u);
}

// Counts the entries of /proc/self/fd, so it works only where Linux provides that directory. The
// iterator's own descriptor is open while counting and adds the same to each call, so only the
// difference between two counts has meaning.
std::size_t OpenDescriptors() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++n;
    }
    return n;
}

TEST(BitmapReaderTest, ClosesTheFileOnEveryPath) {
    testing::ScratchDir dir;
    std::vector<std::uint8_t> shortFile = White(4, 4);
    shortFile.resize(60);
    std::vector<std::uint8_t> topDown = MakeBmp24(
        4, 4, [](int, int) { return testing::kWhite; }, /*topDown=*/true);
    std::vector<std::uint8_t> tooWide = White(1, 1);
    PatchLe32(tooWide, 18, 10924);
    tooWide.resize(54 + 32772, 255);
    // One file that reads well and three that fail in different ways: missing pixel bytes, a
    // negative height, and a row one pixel too wide. The last one has all its bytes, so the
    // refusal is for its width.
    const std::string paths[] = {dir.Write("good.bmp", White(4, 4)),
                                 dir.Write("short.bmp", shortFile),
                                 dir.Write("topdown.bmp", topDown), dir.Write("wide.bmp", tooWide)};
    // Taken after the files are written, so that only the reads can change the count.
    const std::size_t before = OpenDescriptors();
    for (const std::string& path : paths) {
        DecodeContext ctx;
        // The outcome of each read is tested elsewhere; here a DecodeError is expected and
        // dropped. An exception of another type would still fail the test.
        try {
            ReadBitmap(ctx, path);
        } catch (const DecodeError&) {
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(BitmapReaderTest, ASecondPictureReplacesTheFirst) {
    DecodeContext ctx;
    // The larger, wholly dark picture comes first, so stale cells or sizes would show in the 3 × 2
    // light one.
    ReadBitmapBytes(ctx, MakeBmp24(8, 8, [](int, int) { return testing::kBlack; }));
    ReadBitmapBytes(ctx, White(3, 2));
    EXPECT_EQ(ctx.PixelMask.Width(), 3);
    EXPECT_EQ(ctx.PixelMask.Height(), 2);
    EXPECT_EQ(testing::CountCells(ctx.PixelMask, 0), 6);
}

}  // namespace
}  // namespace velmira::decoder

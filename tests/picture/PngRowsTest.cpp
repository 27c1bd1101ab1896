// A PNG opened for the decoder's rows reads, pixel for pixel, as it read through libspng to
// grey rows or to the 24-bit BMP: the same grey levels and the same dark mask, in every layout
// PNG has, written by Qt's writer, by qrencode and by a writer here that uses every filter.

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureError.h"
#include "picture/PictureRows.h"
#include "picture/PngPicture.h"
#include "picture/RowsLoaders.h"
#include "tests/support/DecodeErrorOf.h"
#include "tests/support/RowsReading.h"
#include "tests/support/RunTool.h"

namespace velmira::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- a PNG writer of every layout, each row under a filter of its own ----

// The PNG colour types (ISO/IEC 15948, 11.2.2).
enum ColourType : std::uint8_t { kGrey = 0, kRgb = 2, kPalette = 3, kGreyAlpha = 4, kRgba = 6 };

void Put32(Bytes& out, std::uint32_t v) {
    for (const int shift : {24, 16, 8, 0})
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    Put32(png, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    png.insert(png.end(), typed.begin(), typed.end());
    Put32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

struct PngForm {
    int Width = 13;
    int Height = 11;
    std::uint8_t Type = kGrey;
    int Depth = 8;
    Bytes Palette{};  // R G B a colour
    std::optional<Bytes> Trns{};
    int IdatChunks = 1;   // the zlib stream cut into this many IDAT chunks
    int RowsStored = -1;  // the rows the stream holds, when not the header's height
    int FilterOf = -1;    // every row under this filter, when not one of each in turn
};

int Channels(std::uint8_t type) {
    switch (type) {
        case kRgb:
            return 3;
        case kGreyAlpha:
            return 2;
        case kRgba:
            return 4;
        default:
            return 1;
    }
}

std::size_t RowBytes(const PngForm& form) {
    return (static_cast<std::size_t>(form.Width) * Channels(form.Type) * form.Depth + 7) / 8;
}

// Row bytes that vary in every bit; a palette's indices stay within its entries.
Bytes Samples(const PngForm& form) {
    Bytes rows(RowBytes(form) * static_cast<std::size_t>(form.Height));
    std::uint32_t state = 0x9E3779B9u;
    for (std::uint8_t& b : rows) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(state >> 24);
        if (form.Type == kPalette && form.Depth == 8)
            b = static_cast<std::uint8_t>(b % (form.Palette.size() / 3));
    }
    return rows;
}

std::uint8_t PaethPredictor(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The rows filtered as a PNG stores them (ISO/IEC 15948, 9.2): row y under filter y mod 5.
Bytes Filtered(const PngForm& form, const Bytes& rows) {
    const std::size_t n = RowBytes(form);
    const std::size_t bpp =
        std::max<std::size_t>(1, static_cast<std::size_t>(Channels(form.Type) * form.Depth / 8));
    Bytes out;
    const Bytes zeros(n, 0);
    for (int y = 0; y < form.Height; ++y) {
        const std::uint8_t* row = rows.data() + n * static_cast<std::size_t>(y);
        const std::uint8_t* up = y == 0 ? zeros.data() : row - n;
        const int filter = form.FilterOf >= 0 ? form.FilterOf : y % 5;
        out.push_back(static_cast<std::uint8_t>(filter));
        for (std::size_t x = 0; x < n; ++x) {
            const int a = x >= bpp ? row[x - bpp] : 0;
            const int b = up[x];
            const int c = x >= bpp ? up[x - bpp] : 0;
            const int predicted = filter == 1   ? a
                                  : filter == 2 ? b
                                  : filter == 3 ? (a + b) / 2
                                  : filter == 4 ? PaethPredictor(a, b, c)
                                                : 0;
            out.push_back(static_cast<std::uint8_t>(row[x] - predicted));
        }
    }
    return out;
}

Bytes Zlib(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6), Z_OK);
    out.resize(size);
    return out;
}

Bytes WritePng(const PngForm& form, const Bytes& rows) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    Put32(ihdr, static_cast<std::uint32_t>(form.Width));
    Put32(ihdr, static_cast<std::uint32_t>(form.Height));
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(form.Depth), form.Type, 0, 0, 0});
    PutChunk(png, "IHDR", ihdr);
    if (!form.Palette.empty()) PutChunk(png, "PLTE", form.Palette);
    if (form.Trns) PutChunk(png, "tRNS", *form.Trns);
    PngForm stored = form;
    if (form.RowsStored >= 0) stored.Height = form.RowsStored;
    // Rows past the picture's are more of the same bytes.
    const std::size_t storedBytes = RowBytes(form) * static_cast<std::size_t>(stored.Height);
    Bytes kept(rows.begin(),
               rows.begin() + static_cast<std::ptrdiff_t>(std::min(storedBytes, rows.size())));
    for (std::size_t k = 0; kept.size() < storedBytes; ++k)
        kept.push_back(rows[k % rows.size()]);
    const Bytes stream = Zlib(Filtered(stored, kept));
    const std::size_t piece = stream.size() / static_cast<std::size_t>(form.IdatChunks) + 1;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        PutChunk(png, "IDAT",
                 Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                       stream.begin() +
                           static_cast<std::ptrdiff_t>(std::min(stream.size(), at + piece))));
    }
    PutChunk(png, "IEND", {});
    return png;
}

Bytes WritePng(const PngForm& form) {
    return WritePng(form, Samples(form));
}

Bytes Greys(std::initializer_list<int> levels) {
    Bytes palette;
    for (const int v : levels)
        palette.insert(palette.end(), 3, static_cast<std::uint8_t>(v));
    return palette;
}

// 2^depth entries of colours (or of greys), none alike.
Bytes Palette(int depth, bool greys) {
    Bytes palette;
    for (int k = 0; k < (1 << depth); ++k) {
        const auto v = static_cast<std::uint8_t>(k * 255 / ((1 << depth) - 1));
        if (greys) {
            palette.insert(palette.end(), 3, v);
        } else {
            palette.insert(palette.end(), {v, static_cast<std::uint8_t>(255 - v),
                                           static_cast<std::uint8_t>((k * 97) & 0xFF)});
        }
    }
    return palette;
}

// ---- what the decoder reads ----

struct Grids {
    long long Width = 0;
    long long Height = 0;
    std::vector<std::uint8_t> Levels;
    std::vector<std::int16_t> Mask;
    bool operator==(const Grids&) const = default;
};

Grids Collect(const decoder::LuminanceGrid& luminance, const decoder::Grid2D<std::int16_t>& mask) {
    Grids grids{luminance.Width(), luminance.Height(), {}, {}};
    for (long long y = 0; y < luminance.Height(); ++y) {
        const auto levels = luminance.Row(y);
        const auto row = mask.Row(y);
        grids.Levels.insert(grids.Levels.end(), levels.begin(), levels.end());
        grids.Mask.insert(grids.Mask.end(), row.begin(), row.end());
    }
    return grids;
}

// The rows road: OpenPngRows into a PixelSink, as AnalyzeRows gives it.
Grids ReadRows(RowsPicture& picture) {
    const testing::RowsGiven given = testing::ReadRowsOf(picture);
    return Collect(given.Levels, given.Mask);
}

std::optional<Grids> RowsRoad(const Bytes& png, PictureBuffers& buffers) {
    const std::unique_ptr<RowsPicture> picture = OpenPngRows(png, {}, buffers);
    if (!picture) return std::nullopt;
    return ReadRows(*picture);
}

// The road before: libspng to grey rows for a PNG of greys, to the 24-bit BMP for one of colours.
Grids EarlierRoad(const Bytes& png) {
    decoder::DecodeContext context;
    decoder::LuminanceGrid luminance;
    decoder::BlockExtremes blocks;
    bool colour = false;
    if (const auto grey = PngToGrey8(png, {}, colour)) {
        decoder::DarkPixels dark;
        decoder::ReadLuminanceRows(context,
                                   {grey->Levels.data(), grey->Width, grey->Height, grey->Width},
                                   luminance, blocks, dark);
        dark.MakeMask(context.PixelMask);
    } else {
        EXPECT_TRUE(colour);
        const auto bmp = PngToBmp24(png);
        EXPECT_TRUE(bmp.has_value());
        decoder::LuminanceAlongside alongside(luminance, blocks);
        decoder::ReadBitmapBytes(context, *bmp, &alongside);
    }
    return Collect(luminance, context.PixelMask);
}

struct Case {
    std::string Name;
    Bytes Png;
};

std::vector<Case> EveryLayout() {
    std::vector<Case> cases;
    const auto add = [&](std::string name, const PngForm& form) {
        cases.push_back({std::move(name), WritePng(form)});
    };
    for (const int depth : {1, 2, 4, 8}) {
        const std::string bits = std::to_string(depth) + "-bit ";
        add(bits + "grey", {.Depth = depth});
        // A key of the middle sample: some pixels are transparent, laid over white.
        const auto key = static_cast<std::uint8_t>((1 << depth) / 2);
        add(bits + "grey with a tRNS grey", {.Depth = depth, .Trns = Bytes{0, key}});
        add(bits + "palette of greys",
            {.Type = kPalette, .Depth = depth, .Palette = Palette(depth, true)});
        add(bits + "palette of colours",
            {.Type = kPalette, .Depth = depth, .Palette = Palette(depth, false)});
        const Bytes alphas = {255, 0, 128, 7, 200, 255, 1, 90, 255, 254, 60, 30, 0, 160, 220, 12};
        const std::size_t entries = std::min<std::size_t>(alphas.size(), std::size_t{1} << depth);
        add(bits + "palette of colours, part transparent",
            {.Type = kPalette,
             .Depth = depth,
             .Palette = Palette(depth, false),
             .Trns = Bytes(alphas.begin(), alphas.begin() + static_cast<std::ptrdiff_t>(entries))});
        add(bits + "palette of greys, part transparent",
            {.Type = kPalette,
             .Depth = depth,
             .Palette = Palette(depth, true),
             .Trns = Bytes(alphas.begin(), alphas.begin() + static_cast<std::ptrdiff_t>(entries))});
        add(bits + "palette of colours, all opaque in its tRNS", {.Type = kPalette,
                                                                  .Depth = depth,
                                                                  .Palette = Palette(depth, false),
                                                                  .Trns = Bytes(entries, 255)});
    }
    // qrencode's form: black and white, an all-opaque tRNS; and the two in the other order.
    add("1-bit palette black, white, all opaque",
        {.Type = kPalette, .Depth = 1, .Palette = Greys({0, 255}), .Trns = Bytes{255, 255}});
    add("1-bit palette white, black", {.Type = kPalette, .Depth = 1, .Palette = Greys({255, 0})});
    add("1-bit palette of two greys", {.Type = kPalette, .Depth = 1, .Palette = Greys({30, 250})});
    add("1-bit palette of one entry",
        {.Type = kPalette, .Depth = 1, .Palette = Greys({0}), .FilterOf = 0});
    add("1-bit palette, white transparent",
        {.Type = kPalette, .Depth = 1, .Palette = Greys({0, 255}), .Trns = Bytes{255, 0}});
    add("8-bit grey and alpha", {.Type = kGreyAlpha});
    add("8-bit RGB", {.Type = kRgb});
    add("8-bit RGB with a tRNS colour", {.Type = kRgb, .Trns = Bytes{0, 0x40, 0, 0x80, 0, 0xC0}});
    add("8-bit RGBA", {.Type = kRgba});
    {
        // Opaque rows, which take a road of their own, between rows of every alpha.
        const PngForm rgba{.Width = 21, .Type = kRgba};
        Bytes rows = Samples(rgba);
        for (int y = 0; y < rgba.Height; y += 2) {
            for (int x = 0; x < rgba.Width; ++x)
                rows[RowBytes(rgba) * static_cast<std::size_t>(y) +
                     4 * static_cast<std::size_t>(x) + 3] = 255;
        }
        cases.push_back({"8-bit RGBA, every other row opaque", WritePng(rgba, rows)});
    }
    add("a one-pixel grey picture", {.Width = 1, .Height = 1});
    add("a one-pixel RGBA picture", {.Width = 1, .Height = 1, .Type = kRgba});
    add("a one-pixel 1-bit picture", {.Width = 1, .Height = 1, .Depth = 1});
    add("1-bit grey, 8 wide", {.Width = 8, .Depth = 1});
    add("1-bit grey, 9 wide", {.Width = 9, .Depth = 1});
    add("1-bit grey, 64 wide, 70 rows", {.Width = 64, .Height = 70, .Depth = 1});
    add("RGB in five IDAT chunks", {.Width = 40, .Height = 30, .Type = kRgb, .IdatChunks = 5});

    const QImage colourful = testing::Colourful(23, 17);
    QImage palette(13, 7, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 255), qRgba(200, 30, 90, 0), qRgba(10, 250, 120, 128),
                           qRgba(255, 255, 255, 255)});
    for (int y = 0; y < palette.height(); ++y) {
        for (int x = 0; x < palette.width(); ++x)
            palette.setPixel(x, y, static_cast<uint>((x + y) % 4));
    }
    cases.push_back({"Qt: RGB", testing::QtPng(colourful.convertToFormat(QImage::Format_RGB32))});
    cases.push_back({"Qt: RGBA", testing::QtPng(colourful)});
    cases.push_back(
        {"Qt: 8-bit grey", testing::QtPng(colourful.convertToFormat(QImage::Format_Grayscale8))});
    cases.push_back({"Qt: 1-bit", testing::QtPng(colourful.convertToFormat(QImage::Format_Mono,
                                                                           Qt::ThresholdDither))});
    cases.push_back({"Qt: palette with transparency", testing::QtPng(palette)});
    return cases;
}

TEST(PngRowsTest, EveryLayoutReadsAsItsEarlierRoadReads) {
    PictureBuffers buffers;
    for (const Case& c : EveryLayout()) {
        SCOPED_TRACE(c.Name);
        const std::optional<Grids> rows = RowsRoad(c.Png, buffers);
        ASSERT_TRUE(rows.has_value());
        const Grids earlier = EarlierRoad(c.Png);
        EXPECT_EQ(rows->Width, earlier.Width);
        EXPECT_EQ(rows->Height, earlier.Height);
        EXPECT_EQ(rows->Levels, earlier.Levels);
        EXPECT_EQ(rows->Mask, earlier.Mask);
    }
}

// The buffers kept from a larger picture hold its bytes; a smaller one read after it, and the
// same picture decoded a second time (a read retried), still give exactly their own rows.
TEST(PngRowsTest, KeptBuffersAndASecondDecodeGiveThePicturesOwnRows) {
    PictureBuffers buffers;
    const Bytes large = WritePng({.Width = 90, .Height = 60, .Type = kRgba});
    const Bytes small = WritePng({.Width = 21, .Height = 9, .Depth = 4});
    ASSERT_TRUE(RowsRoad(large, buffers).has_value());
    const std::uint64_t held = buffers.HeldBytes();
    const std::unique_ptr<RowsPicture> picture = OpenPngRows(small, {}, buffers);
    ASSERT_TRUE(picture);
    EXPECT_EQ(buffers.HeldBytes(), held);
    const Grids first = ReadRows(*picture);
    EXPECT_EQ(first, EarlierRoad(small));
    EXPECT_EQ(ReadRows(*picture), first);
}

// qrencode's own PNGs: 1-bit palettes of black and white with an all-opaque tRNS.
TEST(PngRowsTest, QrencodesPngReadsAsItsEarlierRoadReads) {
    const std::string path = ::testing::TempDir() + "png-rows-qrencode.png";
    ASSERT_EQ(testing::RunTool(VELMIRA_QRENCODE, {"-o", path, "-s", "3", "-m", "2",
                                                  "https://example.org/velmira/png"}),
              0);
    std::ifstream in(path, std::ios::binary);
    const Bytes png{std::istreambuf_iterator<char>(in), {}};
    std::remove(path.c_str());
    ASSERT_GT(png.size(), 8u);
    PictureBuffers buffers;
    const std::optional<Grids> rows = RowsRoad(png, buffers);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, EarlierRoad(png));
}

// PIL's PNGs, one a mode PIL writes: the two-level, grey and palette forms at every depth it
// packs, with and without transparency, grey with alpha, RGB and RGBA.
TEST(PngRowsTest, PilsPngsReadAsTheirEarlierRoadsRead) {
    if (std::string(VELMIRA_PIL_PYTHON).empty()) GTEST_SKIP() << "python3-pil is not installed";
    const std::string dir = ::testing::TempDir() + "png-rows-pil";
    const char* script = R"(
import os, sys
from PIL import Image
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
w, h = 37, 19
rgba = Image.new('RGBA', (w, h))
rgba.putdata([((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * 91 + y * 3) % 256,
               (x * 17 + y * 29) % 256) for y in range(h) for x in range(w)])
rgba.save(os.path.join(out, 'rgba.png'))
rgb = rgba.convert('RGB')
rgb.save(os.path.join(out, 'rgb.png'))
rgb.save(os.path.join(out, 'rgb-keyed.png'), transparency=rgb.getpixel((3, 4)))
grey = rgb.convert('L')
grey.save(os.path.join(out, 'grey.png'))
grey.save(os.path.join(out, 'grey-keyed.png'), transparency=grey.getpixel((5, 6)))
rgba.convert('LA').save(os.path.join(out, 'grey-alpha.png'))
grey.convert('1').save(os.path.join(out, 'one-bit.png'))
for bits in (1, 2, 4, 8):
    colours = rgb.quantize(colors=1 << bits)
    colours.save(os.path.join(out, 'palette-%d.png' % bits), bits=bits)
    greys = grey.quantize(colors=1 << bits)
    greys.save(os.path.join(out, 'grey-palette-%d.png' % bits), bits=bits)
    colours.save(os.path.join(out, 'palette-%d-transparent.png' % bits), bits=bits,
                 transparency=bytes([0, 128] + [255] * ((1 << bits) - 2)))
    colours.save(os.path.join(out, 'palette-%d-opaque.png' % bits), bits=bits,
                 transparency=bytes([255] * (1 << bits)))
)";
    ASSERT_EQ(testing::RunTool(VELMIRA_PIL_PYTHON, {"-c", script, dir}), 0);
    std::vector<std::string> names = {"rgba",       "rgb",        "rgb-keyed", "grey",
                                      "grey-keyed", "grey-alpha", "one-bit"};
    for (const int bits : {1, 2, 4, 8}) {
        for (const char* form :
             {"palette-%", "grey-palette-%", "palette-%-transparent", "palette-%-opaque"}) {
            std::string name = form;
            name.replace(name.find('%'), 1, std::to_string(bits));
            names.push_back(name);
        }
    }
    PictureBuffers buffers;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name + ".png";
        std::ifstream in(path, std::ios::binary);
        const Bytes png{std::istreambuf_iterator<char>(in), {}};
        std::remove(path.c_str());
        ASSERT_GT(png.size(), 8u);
        const std::optional<Grids> rows = RowsRoad(png, buffers);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(*rows, EarlierRoad(png));
    }
    ::rmdir(dir.c_str());
}

// What these rows leave to the BMP road: no PNG at all, 16-bit samples, interlaced rows.
TEST(PngRowsTest, WhatTheRowsRoadDoesNotTakeIsLeft) {
    PictureBuffers buffers;
    const QImage deep = testing::Colourful(9, 5).convertToFormat(QImage::Format_RGBA64);
    EXPECT_EQ(OpenPngRows(testing::QtPng(deep), {}, buffers), nullptr);
    Bytes interlaced = WritePng({.Depth = 8});
    interlaced[8 + 8 + 12] = 1;  // IHDR's interlace method, its CRC made again below
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, interlaced.data() + 12, 17));
    for (int k = 0; k < 4; ++k)
        interlaced[29 + k] = static_cast<std::uint8_t>(crc >> (24 - 8 * k));
    EXPECT_EQ(OpenPngRows(interlaced, {}, buffers), nullptr);
    const Bytes text = {'h', 'e', 'l', 'l', 'o', '\n', 0, 0, 0, 0};
    EXPECT_EQ(OpenPngRows(text, {}, buffers), nullptr);
    EXPECT_EQ(buffers.HeldBytes(), 0u);
}

// A PNG whose data is damaged fails with libspng's reason, as it did; one whose stream holds
// more or fewer rows than its header says is damaged too (libspng stopped reading a longer
// one at its last row; a stream that goes on past its picture is now refused as well).
TEST(PngRowsTest, DamagedDataIsThePicturesFailure) {
    const Bytes good = WritePng({.Width = 40, .Height = 30, .Type = kRgb});
    const std::size_t idat = 8 + 25 + 8;  // the first byte of the IDAT chunk's data
    Bytes truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Bytes badCrc = good;
    badCrc[idat + 5] ^= 0x10;
    Bytes badFilter = WritePng({.Width = 40, .Height = 30, .Type = kRgb, .FilterOf = 7});
    struct Damage {
        const char* Name;
        Bytes Png;
        const char* Reason;
        bool EarlierFailed = true;  // libspng read a stream longer than its rows, and stopped
    };
    const Damage cases[] = {
        {"truncated in its IDAT", truncated, "cannot load the picture: end of stream"},
        {"a damaged IDAT", badCrc, nullptr},
        {"a filter type past Paeth", badFilter, nullptr},
        {"fewer rows than its header",
         WritePng({.Width = 40, .Height = 30, .Type = kRgb, .RowsStored = 29}), nullptr},
        {"more rows than its header",
         WritePng({.Width = 40, .Height = 30, .Type = kRgb, .RowsStored = 31}), nullptr, false},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.Name);
        PictureBuffers buffers;
        bool failed = false;
        try {
            const std::unique_ptr<RowsPicture> picture = OpenPngRows(c.Png, {}, buffers);
            ASSERT_TRUE(picture);
            ReadRows(*picture);
        } catch (const PictureError& error) {
            failed = true;
            if (c.Reason) {
                EXPECT_EQ(std::string(error.what()), c.Reason);
            }
        }
        EXPECT_TRUE(failed);
        // The road before failed on it too.
        if (c.EarlierFailed) {
            EXPECT_THROW(PngToBmp24(c.Png), PictureError);
        }
    }
}

// A file cut short inside an IDAT chunk whose bytes the rows never needed (here the stream's
// Adler-32, alone in the last chunk) reads as libspng, which stops at the last row, read it;
// one cut where the rows still needed bytes ends at the file's end.
TEST(PngRowsTest, AFileCutAfterItsLastRowStillReads) {
    const Bytes whole = WritePng({.Width = 40, .Height = 30, .Type = kRgb});
    // Its one IDAT chunk split before the Adler-32: 8 + 25 bytes of signature and IHDR, then
    // the chunk; IEND's 12 bytes at the end.
    const std::size_t idat = 8 + 25;
    const std::size_t length = whole.size() - idat - 12 - 12;
    const Bytes stream(whole.begin() + static_cast<std::ptrdiff_t>(idat + 8),
                       whole.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length));
    Bytes png(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(idat));
    PutChunk(png, "IDAT", Bytes(stream.begin(), stream.end() - 4));
    PutChunk(png, "IDAT", Bytes(stream.end() - 4, stream.end()));
    PutChunk(png, "IEND", {});
    const Bytes cut(png.begin(), png.end() - 12 - 6);  // inside the last IDAT's Adler-32
    PictureBuffers buffers;
    const std::optional<Grids> rows = RowsRoad(cut, buffers);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, EarlierRoad(cut));

    Bytes early(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(idat + 8 + length / 2));
    PutChunk(early, "IDAT",
             Bytes(stream.begin() + static_cast<std::ptrdiff_t>(length / 2), stream.end()));
    early.resize(early.size() - 20);
    try {
        OpenPngRows(early, {}, buffers);
        ADD_FAILURE() << "a stream without its last rows loaded";
    } catch (const PictureError& error) {
        EXPECT_EQ(std::string(error.what()), "cannot load the picture: end of stream");
    }
    EXPECT_THROW(PngToBmp24(early), PictureError);
}

// A damaged ancillary chunk is dropped, as libpng does: the picture still loads.
TEST(PngRowsTest, ADamagedAncillaryChunkIsDropped) {
    Bytes png = WritePng({.Type = kPalette,
                          .Depth = 2,
                          .Palette = Palette(2, false),
                          .Trns = Bytes{255, 0, 128, 255}});
    const std::size_t trns = 8 + 25 + 12 + 12;  // IHDR, then PLTE of 4 entries
    ASSERT_EQ(std::string(png.begin() + static_cast<std::ptrdiff_t>(trns + 4),
                          png.begin() + static_cast<std::ptrdiff_t>(trns + 8)),
              "tRNS");
    png[trns + 9] ^= 0x01;
    PictureBuffers buffers;
    const std::optional<Grids> rows = RowsRoad(png, buffers);
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(*rows, EarlierRoad(png));
}

// A size the decoder can never read is refused from IHDR with the decoder's own error, and a
// load is admitted before any of its memory is taken; a refusal leaves the buffers as they were.
TEST(PngRowsTest, TheHeaderIsJudgedBeforeAnyMemoryIsTaken) {
    PictureBuffers buffers;
    const Bytes wide = WritePng({.Width = 10924, .Height = 1, .Depth = 1});
    const auto refused = testing::ErrorOf([&] { OpenPngRows(wide, {}, buffers); });
    ASSERT_TRUE(refused.has_value());
    const auto expected =
        testing::ErrorOf([&] { decoder::ModuleAnalyzeImage::RefuseUnreadableSize(10924, 1); });
    ASSERT_TRUE(expected.has_value());
    EXPECT_EQ(refused->Detail(), expected->Detail());
    EXPECT_EQ(refused->Stage(), expected->Stage());

    const Bytes rgb = WritePng({.Width = 40, .Height = 30, .Type = kRgb});
    std::optional<PictureLoad> told;
    const AdmitLoad refuse = [&](const PictureLoad& load) {
        told = load;
        throw PictureError("refused");
    };
    EXPECT_THROW(OpenPngRows(rgb, refuse, buffers), PictureError);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->Width, 40);
    EXPECT_EQ(told->Height, 30);
    EXPECT_EQ(told->Pixels, 1200u);
    // The inflated rows (a filter byte and 120 bytes each) at least, and the decoder's grids.
    EXPECT_GE(DecodingBytes(*told), 30u * 121u + 1200u * kDecoderBytesPerPixel);
    EXPECT_EQ(buffers.HeldBytes(), 0u);
}

}  // namespace
}  // namespace velmira::picture

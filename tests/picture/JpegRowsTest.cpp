/*
 * Compares the JPEG rows road, OpenJpegRows followed by a read of the picture's rows, with
 * references made another way: Qt's decoding of the same bytes, Pillow's scaled pictures and the
 * symbol texts listed in pictures.tsv. Files come from the picture directory, or are written in
 * memory with libjpeg where a test needs restart markers or an unusual scan script. Opening has
 * three outcomes that the tests keep apart: a picture, a null pointer for a file left to Qt, and
 * an exception for a file refused. Where a test watches the admit callback or the buffers, it
 * checks that a file refused or left to Qt was not admitted.
 */
#include <gtest/gtest.h>

// libjpeg's header needs FILE and size_t declared before it.
#include <jpeglib.h>
#include <cstdio>
#include <cstdlib>

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureError.h"
#include "picture/PictureRows.h"
#include "picture/QtPicture.h"
#include "picture/RowsLoaders.h"
#include "tests/support/RowsReading.h"

namespace velmira::picture {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives an empty vector when the file cannot be opened, since the stream iterator is then at its
// end from the start. A missing picture therefore shows up as a failure in whatever loads the
// bytes, not here.
Bytes FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string PicturePath(const std::string& name) {
    return std::string(VELMIRA_JPEG_PICTURES) + "/" + name;
}

// One line of the pictures Pillow wrote: its name and the text of each symbol in it.
struct WrittenPicture {
    std::string Name;
    std::vector<std::string> Texts;
};

// Splits each line at its first tab and the second field at every bar: "a", a tab, then "x|y"
// gives the name a and the texts x and y. A text can therefore hold neither a tab nor a bar.
// Without pictures.tsv no line is read and the list is empty, which is what the skip macro tests
// for.
std::vector<WrittenPicture> WrittenPictures() {
    std::ifstream tsv(PicturePath("pictures.tsv"));
    std::vector<WrittenPicture> pictures;
    for (std::string line; std::getline(tsv, line);) {
        std::istringstream fields(line);
        WrittenPicture picture;
        std::string texts;
        std::getline(fields, picture.Name, '\t');
        std::getline(fields, texts, '\t');
        std::istringstream each(texts);
        for (std::string text; std::getline(each, text, '|');)
            picture.Texts.push_back(text);
        pictures.push_back(picture);
    }
    return pictures;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in; inside a
// helper it would leave the test body running.
#define SKIP_WITHOUT_WRITTEN_PICTURES() \
    if (WrittenPictures().empty())      \
    GTEST_SKIP() << "no JPEG pictures from Pillow (python3-pil and python3-segno needed)"

// Counts the pixels whose level or darkness differs from what the old road made of Qt's
// decoding of the same picture: its grey level as it is, or GreyLevel of its red, green and
// blue with the pixel dark where its blue is below 128, as the bitmap reader takes a BMP's.
long long PixelsUnlikeQts(const testing::RowsGiven& rows, const QImage& qt) {
    EXPECT_EQ(rows.Width, qt.width());
    EXPECT_EQ(rows.Height, qt.height());
    // The EXPECTs above only record a mismatch, so this return keeps the loops from reading past
    // the smaller picture. The -1 also fails a caller that compares the count with 0.
    if (rows.Width != qt.width() || rows.Height != qt.height()) return -1;
    long long unlike = 0;
    for (int y = 0; y < qt.height(); ++y) {
        const std::uint8_t* levels = rows.Levels.Row(y).data();
        for (int x = 0; x < qt.width(); ++x) {
            std::uint8_t level = 0;
            bool isDark = false;
            if (qt.format() == QImage::Format_Grayscale8) {
                level = qt.constScanLine(y)[x];
                isDark = level < 128;
            } else {
                // The level comes from all three channels but darkness from blue alone, so the two
                // can disagree: a pixel of red 255, green 255 and blue 0 counts as dark whatever
                // its grey level.
                const QRgb pixel = qt.pixel(x, y);
                level = decoder::GreyLevel(static_cast<std::uint16_t>(qRed(pixel)),
                                           static_cast<std::uint16_t>(qGreen(pixel)),
                                           static_cast<std::uint16_t>(qBlue(pixel)));
                isDark = qBlue(pixel) < 128;
            }
            if (levels[x] != level || rows.Dark.IsDark(x, y) != isDark) ++unlike;
        }
    }
    return unlike;
}

// `picture` written by libjpeg's own compressor: greys, or colours at its default 4:2:0;
// with a restart marker every `restartRows` rows of blocks (0: none), and in `scans` where
// given (progressive), else baseline.
Bytes WrittenByLibjpeg(const QImage& picture, bool grey, int restartRows,
                       const std::vector<jpeg_scan_info>& scans = {}) {
    // The sample layout has to match what the compressor is told below: one byte a pixel for
    // JCS_GRAYSCALE, or three bytes in the order red, green, blue for JCS_RGB.
    const QImage source =
        picture.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    jpeg_compress_struct compress{};
    jpeg_error_mgr errors{};
    // The error handler has to be in place before jpeg_create_compress, which reports its own
    // failures through it.
    compress.err = jpeg_std_error(&errors);
    jpeg_create_compress(&compress);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null pointer and size 0, libjpeg allocates the output itself and may replace it as it
    // grows. The pointer and size are final only after jpeg_finish_compress, and the caller then
    // owns the memory.
    jpeg_mem_dest(&compress, &out, &size);
    compress.image_width = static_cast<JDIMENSION>(source.width());
    compress.image_height = static_cast<JDIMENSION>(source.height());
    compress.input_components = grey ? 1 : 3;
    compress.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Picks its defaults from in_color_space, so that must already be set. It also resets quality,
    // restart interval and scan script, so those settings have to follow it.
    jpeg_set_defaults(&compress);
    jpeg_set_quality(&compress, 90, TRUE);
    compress.restart_in_rows = restartRows;
    if (!scans.empty()) {
        // Only the pointer is stored, so the script must outlive the compression; the caller's
        // vector does.
        compress.scan_info = scans.data();
        compress.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&compress, TRUE);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop. Rows are fetched
    // one at a time because QImage pads each to a multiple of four bytes, so they need not lie
    // back to back.
    while (compress.next_scanline < compress.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(compress.next_scanline)));
        jpeg_write_scanlines(&compress, &row, 1);
    }
    jpeg_finish_compress(&compress);
    jpeg_destroy_compress(&compress);
    // Copied after the finish, when out and size are settled, and then freed with free because
    // libjpeg took the memory with malloc.
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// A progressive script of 570 scans for three components: the DC coefficients in three
// passes, then each AC coefficient of each component alone, in three passes of its bits.
std::vector<jpeg_scan_info> ManyScans() {
    // The count is 3 DC scans plus 3 passes × 3 components × 63 coefficients, 567 AC scans, which
    // makes 570.
    std::vector<jpeg_scan_info> scans;
    // Each pair is the bit position sent before and the one sent now: {0, 2} sends the values
    // without their lowest two bits, {2, 1} adds one bit and {1, 0} the last. Each pass has to
    // start where the one before it stopped. DC scans may carry all three components together.
    for (const auto& [high, low] : {std::pair{0, 2}, {2, 1}, {1, 0}})
        scans.push_back({3, {0, 1, 2, 0}, 0, 0, high, low});
    // The AC scans follow the DC ones, and each names a single component, because a progressive AC
    // scan may not interleave components.
    for (const auto& [high, low] : {std::pair{0, 2}, {2, 1}, {1, 0}}) {
        for (int component = 0; component < 3; ++component) {
            for (int k = 1; k < 64; ++k)
                scans.push_back({1, {component, 0, 0, 0}, k, k, high, low});
        }
    }
    return scans;
}

struct JpegCase {
    std::string What;
    Bytes File;
    // Says whether the decoder is expected to need more memory at its peak than the BMP would
    // take; the rows test checks it in both directions.
    bool Progressive = false;
};

std::vector<JpegCase> JpegCases() {
    std::vector<JpegCase> cases;
    for (const WrittenPicture& written : WrittenPictures()) {
        // The name alone marks a picture as progressive, so a progressive file listed without that
        // word in its name, or a baseline one with it, fails the memory check.
        cases.push_back({written.Name, FileBytes(PicturePath(written.Name + ".jpg")),
                         written.Name.find("progressive") != std::string::npos});
    }
    const QImage colour = LoadPicture(FileBytes(PicturePath("colour-444.jpg")));
    cases.push_back(
        {"grey, a restart marker every row of blocks", WrittenByLibjpeg(colour, true, 1)});
    cases.push_back({"colour, a restart marker every second row of blocks",
                     WrittenByLibjpeg(colour, false, 2)});
    // Qt's reader gave a picture for a JPEG that ends early, its missing part filled in by
    // libjpeg; the rows are the same.
    for (const char* name : {"grey-odd-size", "colour-progressive-optimised", "colour-420"}) {
        Bytes cut = FileBytes(PicturePath(std::string(name) + ".jpg"));
        // Multiplies before dividing, so 1,000 bytes become 666. The headers have to lie within
        // the part kept, since these cases are expected to open.
        cut.resize(cut.size() * 2 / 3);
        cases.push_back({std::string(name) + ", cut after two thirds", cut,
                         std::string(name).find("progressive") != std::string::npos});
    }
    return cases;
}

// Runs each case through both decoders and compares size, grey levels and dark pixels. It also
// checks that opening calls the admit callback exactly once, with figures that agree with Qt's
// picture.
TEST(JpegRowsTest, RowsAreTheLevelsAndDarkPixelsOfQtsDecoding) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    for (const JpegCase& c : JpegCases()) {
        SCOPED_TRACE(c.What);
        const QImage qt = LoadPicture(c.File);
        ASSERT_FALSE(qt.isNull());
        std::vector<PictureLoad> admitted;
        PictureBuffers buffers;
        const std::unique_ptr<RowsPicture> picture = OpenJpegRows(
            c.File, [&](const PictureLoad& load) { admitted.push_back(load); }, buffers);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(admitted.size(), 1u);
        EXPECT_EQ(admitted[0].Width, qt.width());
        EXPECT_EQ(admitted[0].Height, qt.height());
        // The width is widened first, so the product is computed in 64 bits and not in int.
        EXPECT_EQ(admitted[0].Pixels, static_cast<std::uint64_t>(qt.width()) * qt.height());
        EXPECT_GE(admitted[0].BmpBytes, admitted[0].Pixels);
        // A progressive JPEG holds its coefficients besides the rows while it decodes.
        EXPECT_EQ(admitted[0].PeakBytes > admitted[0].BmpBytes, c.Progressive);
        EXPECT_EQ(picture->Shrink(), 1);
        EXPECT_EQ(PixelsUnlikeQts(testing::ReadRowsOf(*picture), qt), 0);
    }
}

TEST(JpegRowsTest, EachSymbolReadsAsSegnoWroteIt) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    decoder::QuietMessageBox messages;
    decoder::ModuleAnalyzeImage decoder(messages, decoder::ReadOptions::Full());
    PictureBuffers buffers;
    for (const WrittenPicture& written : WrittenPictures()) {
        // rfind from position 0 matches only at the start of the name, so this passes over names
        // that begin with big or small.
        if (written.Name.rfind("big", 0) == 0 || written.Name.rfind("small", 0) == 0) continue;
        SCOPED_TRACE(written.Name);
        const Bytes file = FileBytes(PicturePath(written.Name + ".jpg"));
        const std::unique_ptr<RowsPicture> picture = OpenJpegRows(file, {}, buffers);
        ASSERT_NE(picture, nullptr);
        // AnalyzeRows supplies the sink and calls back for the rows, and Decode fills that sink,
        // so the picture has to stay alive until the call returns.
        EXPECT_EQ(decoder.AnalyzeRows(picture->Width(), picture->Height(),
                                      [&](decoder::PixelSink& sink) { picture->Decode(sink); }),
                  decoder::kResultDecoded);
        std::vector<std::string> texts;
        for (const decoder::SymbolRead& read : decoder.Reading().Reads)
            texts.push_back(read.DecodedText);
        EXPECT_EQ(texts, written.Texts);
    }
}

// Shrunk by its DCT scaling, a JPEG gives the rows that Pillow's decoding at that scale gives
// (Image.draft), at its size rounded up.
TEST(JpegRowsTest, ShrunkRowsArePillowsScaledDecoding) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    const struct {
        const char* Name;
        int Factor;
    } cases[] = {
        {"big-grey", 2}, {"big-grey", 4}, {"big-grey", 8}, {"big-colour", 2}, {"big-colour", 4}};
    PictureBuffers buffers;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + " at 1/" + std::to_string(c.Factor));
        const Bytes file = FileBytes(PicturePath(std::string(c.Name) + ".jpg"));
        // The reference has the factor in its name: big-grey at 1/2 is compared with
        // big-grey.2.png.
        const QImage pillows = LoadPicture(
            FileBytes(PicturePath(std::string(c.Name) + "." + std::to_string(c.Factor) + ".png")));
        ASSERT_FALSE(pillows.isNull());
        const std::unique_ptr<RowsPicture> picture = OpenJpegRows(file, {}, buffers);
        ASSERT_NE(picture, nullptr);
        // Kept from before any shrinking, because Width and Height change with ShrinkBy and the
        // expected sizes are worked out from the full one.
        const int width = picture->Width(), height = picture->Height();
        // A factor that is not offered must return false and leave the size as it was.
        EXPECT_FALSE(picture->ShrinkBy(3));
        EXPECT_EQ(picture->Width(), width);
        ASSERT_TRUE(picture->ShrinkBy(c.Factor));
        EXPECT_EQ(picture->Shrink(), c.Factor);
        // Rounds up: a width of 101 at 1/4 gives (101 + 3) / 4 = 26.
        EXPECT_EQ(picture->Width(), (width + c.Factor - 1) / c.Factor);
        EXPECT_EQ(picture->Height(), (height + c.Factor - 1) / c.Factor);
        // PixelsUnlikeQts picks its rule by the image's format, so a grey reference stays
        // Grayscale8 and anything else becomes RGB32, where darkness is judged by blue.
        EXPECT_EQ(
            PixelsUnlikeQts(testing::ReadRowsOf(*picture),
                            pillows.convertToFormat(pillows.format() == QImage::Format_Grayscale8
                                                        ? QImage::Format_Grayscale8
                                                        : QImage::Format_RGB32)),
            0);
        // And back to full size, for a second read.
        ASSERT_TRUE(picture->ShrinkBy(1));
        EXPECT_EQ(picture->Width(), width);
        EXPECT_EQ(picture->Height(), height);
    }
}

// Each file must fail with a PictureError that carries a reason, whether opening it or reading its
// rows finds the damage; both calls therefore sit in the same try block.
TEST(JpegRowsTest, ACorruptJpegFailsWithLibjpegsReason) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    const Bytes good = FileBytes(PicturePath("grey-odd-size.jpg"));
    // A start of image, then a segment that declares 16 bytes and so ends at byte 20. What follows
    // up to byte 200 is 0x5A, with no marker in it.
    Bytes junk = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    junk.resize(200, 0x5A);
    Bytes noFrame = {0xFF, 0xD8, 0xFF, 0xD9};
    const struct {
        const char* What;
        Bytes File;
    } cases[] = {
        {"a start of image and nothing after", {0xFF, 0xD8, 0xFF}},
        {"a segment of junk", junk},
        {"an end of image where the frame should be", noFrame},
        {"cut inside its headers", Bytes(good.begin(), good.begin() + 120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        PictureBuffers buffers;
        try {
            const std::unique_ptr<RowsPicture> picture = OpenJpegRows(c.File, {}, buffers);
            ASSERT_NE(picture, nullptr);
            testing::ReadRowsOf(*picture);
            ADD_FAILURE() << "no error";
        } catch (const PictureError& error) {
            const std::string prefix = "cannot load the picture: ";
            // Text is the message with its placeholder still in it, and the reason is held apart
            // in Args.
            EXPECT_EQ(error.Text(), prefix + "%1");
            ASSERT_EQ(error.Args().size(), 1u);
            EXPECT_FALSE(error.Args()[0].empty());
        }
        // Qt's reader refuses them too.
        EXPECT_THROW(LoadPicture(c.File), PictureError);
    }
}

// A null pointer means the file is left to Qt, unlike damage, which throws. As the listed pictures
// must all open as rows, cmyk.jpg cannot be one of those in pictures.tsv.
TEST(JpegRowsTest, OtherFilesAndCmykAreLeftToQt) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    PictureBuffers buffers;
    QImage png(8, 8, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels until it is filled.
    png.fill(255);
    const struct {
        const char* What;
        Bytes File;
    } cases[] = {
        {"a CMYK JPEG", FileBytes(PicturePath("cmyk.jpg"))},
        {"nothing", {}},
        {"two bytes of a start of image", {0xFF, 0xD8}},
        {"a PNG",
         [&] {
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             png.save(&buffer, "PNG");
             return Bytes(bytes.begin(), bytes.end());
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        bool admitted = false;
        EXPECT_EQ(OpenJpegRows(
                      c.File, [&](const PictureLoad&) { admitted = true; }, buffers),
                  nullptr);
        EXPECT_FALSE(admitted);
    }
}

// Each scan of a progressive JPEG is a pass over its coefficients: a file of hundreds, which
// Qt's reader would decode however long they take, is refused.
TEST(JpegRowsTest, AProgressiveJpegOfHundredsOfScansIsRefused) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    const QImage colour = LoadPicture(FileBytes(PicturePath("colour-444.jpg")));
    // The script names three components, so the picture has to be written in colour.
    const Bytes file = WrittenByLibjpeg(colour, false, 0, ManyScans());
    // Shows that the file itself decodes, so the failure below comes from the number of scans and
    // not from a broken file.
    EXPECT_FALSE(LoadPicture(file).isNull());
    PictureBuffers buffers;
    // Opening succeeds; the refusal comes when the rows are read.
    const std::unique_ptr<RowsPicture> picture = OpenJpegRows(file, {}, buffers);
    ASSERT_NE(picture, nullptr);
    try {
        testing::ReadRowsOf(*picture);
        ADD_FAILURE() << "no error";
    } catch (const PictureError& error) {
        ASSERT_EQ(error.Args().size(), 1u);
        EXPECT_NE(error.Args()[0].find("scans"), std::string::npos) << error.what();
    }
}

// The frame header's size is checked before a pixel is decoded or any memory asked for.
TEST(JpegRowsTest, ASizeTheDecoderCannotReadIsRefusedFromTheFrameHeader) {
    SKIP_WITHOUT_WRITTEN_PICTURES();
    Bytes file = FileBytes(PicturePath("grey-odd-size.jpg"));
    // Starts after the two bytes of the start of image and looks for FF C0, the marker of a
    // baseline frame. The bound keeps the size fields inside the file, and if no marker is found
    // the loop ends at that bound and the ASSERT fails.
    std::size_t frame = 2;
    while (frame + 9 < file.size() && !(file[frame] == 0xFF && file[frame + 1] == 0xC0))
        ++frame;
    ASSERT_LT(frame + 9, file.size());
    // Height at +5, width at +7, most significant byte first: 30,000 pixels wide.
    file[frame + 7] = 30000 >> 8;
    // 30,000 is 0x7530, so the bytes are 0x75 and then 0x30. The offsets count from the marker:
    // two bytes for it, two of length, one of precision, two of height, then the width.
    file[frame + 8] = 30000 & 0xFF;
    PictureBuffers buffers;
    bool admitted = false;
    try {
        OpenJpegRows(
            file, [&](const PictureLoad&) { admitted = true; }, buffers);
        ADD_FAILURE() << "no error";
    } catch (const decoder::DecodeError& error) {
        EXPECT_EQ(error.Kind(), decoder::DecodeErrorKind::Overflow);
    }
    EXPECT_FALSE(admitted);
    EXPECT_EQ(buffers.HeldBytes(), 0u);
}

}  // namespace
}  // namespace velmira::picture

// The one entry the front ends read through: how a profile reads, and its retry rule.

#include "library/Reading.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <string>
#include <vector>

#include "decoder/locate/LuminanceReader.h"
#include "picture/Bmp24.h"
#include "picture/QtPicture.h"

#include "tests/app/TestPictures.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/PageDrawing.h"

namespace velmira::library {
namespace {

using decoder::ReadOptions;

decoder::LuminanceRows RowsOf(const QImage& grey) {
    return {grey.constBits(), grey.width(), grey.height(), static_cast<int>(grey.bytesPerLine())};
}

TEST(ReadingTest, EachProfileReadsAsItsDecoderOptionsSay) {
    ReadRequest request;
    request.Profile = ReadOptions::Profile::Designed;
    const ReadOptions designed = DecoderOptionsFor(request);
    EXPECT_EQ(designed.Locator, ReadOptions::Locate::Exact);
    EXPECT_EQ(designed.Outcomes, ReadOptions::Profile::Designed);
    EXPECT_EQ(designed.Text.Bytes, decoder::ByteEncoding::ShiftJis);
    EXPECT_FALSE(designed.Correct);
    EXPECT_FALSE(designed.Text.ReadHanzi);
    EXPECT_FALSE(designed.Text.FollowEci);
    // Hanzi segments and ECI headers read whatever the profile, as a screen is read.
    request.ReadHanzi = true;
    request.FollowEci = true;
    const ReadOptions screen = DecoderOptionsFor(request);
    EXPECT_TRUE(screen.Text.ReadHanzi);
    EXPECT_TRUE(screen.Text.FollowEci);
    EXPECT_EQ(screen.Outcomes, ReadOptions::Profile::Designed);
    request.ReadHanzi = false;
    request.FollowEci = false;

    request.Profile = ReadOptions::Profile::Full;
    request.Correct = true;
    request.Bytes = decoder::ByteEncoding::Utf8;
    const ReadOptions full = DecoderOptionsFor(request);
    EXPECT_EQ(full.Locator, ReadOptions::Locate::Auto);
    EXPECT_EQ(full.Outcomes, ReadOptions::Profile::Full);
    EXPECT_TRUE(full.Text.FollowEci);
    EXPECT_TRUE(full.Text.ReadHanzi);
    EXPECT_EQ(full.Text.Bytes, decoder::ByteEncoding::Utf8);
    EXPECT_TRUE(full.Correct);
}

TEST(ReadingTest, ADocumentsPagesAreSearchedWholeWhateverLocatorTheRequestNames) {
    for (const ReadOptions::Profile profile :
         {ReadOptions::Profile::Designed, ReadOptions::Profile::Full}) {
        ReadRequest request;
        request.Profile = profile;
        request.Correct = true;
        const ReadOptions read = DecoderOptionsFor(request);
        const ReadOptions document = DocumentOptionsFor(read);
        EXPECT_EQ(document.Locator, ReadOptions::Locate::Anywhere);
        EXPECT_EQ(document.Outcomes, read.Outcomes);
        EXPECT_EQ(document.Text.Bytes, read.Text.Bytes);
        EXPECT_EQ(document.Correct, read.Correct);
    }

    // A symbol on a page turned on its side, which the exact locator does not read, is read
    // from the document; the request's own locator is back once the document is read.
    const QByteArray pdf =
        testing::WritePdf({{{{testing::Encode("turned page", 2, 'M'), 30, 30, 30}}, 0, true}});
    ReadRequest request;
    request.Locator = ReadOptions::Locate::Exact;
    Reader reader;
    const ReadOutcome outcome =
        reader.ReadBytes({reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                          static_cast<std::size_t>(pdf.size())},
                         request);
    EXPECT_EQ(outcome.Of, FileOf::Document);
    ASSERT_EQ(outcome.End, ReadEnd::Read);
    ASSERT_EQ(outcome.Reads.size(), 1u);
    EXPECT_EQ(outcome.Reads[0].Read.DecodedText, "turned page");
    EXPECT_EQ(reader.Decoder().Options().Locator, ReadOptions::Locate::Exact);
}

TEST(ReadingTest, ASymbolBeyondCorrectionIsUnverifiedOrAsDesignedReadAgainAsItStands) {
    const std::string text = "damaged symbol text";
    const QImage beyond = testing::DamagedSymbolPicture(text, testing::UncorrectableDamage())
                              .convertToFormat(QImage::Format_Grayscale8);
    for (const ReadOptions::Profile profile :
         {ReadOptions::Profile::Designed, ReadOptions::Profile::Full}) {
        const bool full = profile == ReadOptions::Profile::Full;
        SCOPED_TRACE(full ? "full" : "designed");
        Reader reader;
        ReadRequest request;
        request.Profile = profile;
        request.Correct = true;
        const ReadOutcome refused = reader.ReadLuminance(RowsOf(beyond), request);
        ASSERT_EQ(refused.End, ReadEnd::DecodeFailed);
        EXPECT_EQ(refused.Decoding->Kind(), decoder::DecodeErrorKind::Damaged);
        EXPECT_EQ(refused.Failure, picture::FailedRead::SymbolFound);
        EXPECT_FALSE(refused.CorrectionFailed);
        // The full profile keeps the codewords as sampled, decoded, apart from any read.
        EXPECT_EQ(refused.Unverified.has_value(), full);
        if (full) {
            EXPECT_TRUE(refused.Unverified->DecodedText.empty());
            EXPECT_FALSE(refused.Unverified->UnverifiedText.empty());
        }

        // Asked to read it again as it stands, the designed profile lists it unverified; the
        // full one, which verifies every read, gives the same Damaged error.
        request.RetryUncorrected = true;
        const ReadOutcome retried = reader.ReadLuminance(RowsOf(beyond), request);
        if (full) {
            ASSERT_EQ(retried.End, ReadEnd::DecodeFailed);
            EXPECT_FALSE(retried.CorrectionFailed);
            ASSERT_TRUE(retried.Unverified);
            EXPECT_EQ(retried.Unverified->UnverifiedText, refused.Unverified->UnverifiedText);
        } else {
            ASSERT_EQ(retried.End, ReadEnd::Read);
            EXPECT_TRUE(retried.CorrectionFailed);
            ASSERT_EQ(retried.Reads.size(), 1u);
            EXPECT_FALSE(retried.Reads.front().Read.Integrity.Intact);
        }
        // The decoder keeps the request's correction for the next read.
        EXPECT_TRUE(reader.Decoder().Options().Correct);
    }
}

TEST(ReadingTest, AnIntactSymbolIsReadOnceWithCorrection) {
    const std::string text = "damaged symbol text";
    const QImage intact =
        testing::DamagedSymbolPicture(text, {}).convertToFormat(QImage::Format_Grayscale8);
    Reader reader;
    ReadRequest request;
    request.Correct = true;
    request.RetryUncorrected = true;
    const ReadOutcome read = reader.ReadLuminance(RowsOf(intact), request);
    ASSERT_EQ(read.End, ReadEnd::Read);
    EXPECT_FALSE(read.CorrectionFailed);
    ASSERT_EQ(read.Reads.size(), 1u);
    EXPECT_EQ(read.Reads.front().Read.DecodedText, text);
    EXPECT_EQ(read.Reads.front().Page, 0);
}

// The bytes of `picture` saved in `format` ("PNG", "JPG", "BMP").
std::vector<std::uint8_t> Saved(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(picture.save(&buffer, format));
    return {bytes.begin(), bytes.end()};
}

// One symbol in forms each road loads its own way: libspng's grey, one-bit and palette of
// greys (as qrencode writes), and Qt's readers.
struct PictureCase {
    const char* What;
    std::vector<std::uint8_t> Bytes;
};

QImage Recoloured(const QImage& symbol, QRgb dark, QRgb light, QImage::Format format) {
    QImage picture(symbol.size(), format);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qGray(symbol.pixel(x, y)) < 128 ? dark : light);
    }
    return picture;
}

// The PNG's bytes with a tRNS chunk of `alphas` after its PLTE, as qrencode writes one.
std::vector<std::uint8_t> WithPaletteAlphas(std::vector<std::uint8_t> png,
                                            const std::vector<std::uint8_t>& alphas) {
    const auto crc32 = [](const std::vector<std::uint8_t>& bytes) {
        std::uint32_t crc = 0xFFFFFFFFu;
        for (const std::uint8_t byte : bytes) {
            crc ^= byte;
            for (int k = 0; k < 8; ++k)
                crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
        return ~crc;
    };
    std::size_t at = 8;
    for (;;) {
        const std::uint32_t length = std::uint32_t{png[at]} << 24 |
                                     std::uint32_t{png[at + 1]} << 16 |
                                     std::uint32_t{png[at + 2]} << 8 | png[at + 3];
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        at += 12 + length;
        if (type == "PLTE") break;
    }
    std::vector<std::uint8_t> typed{'t', 'R', 'N', 'S'};
    typed.insert(typed.end(), alphas.begin(), alphas.end());
    const std::uint32_t crc = crc32(typed);
    const auto size = static_cast<std::uint32_t>(alphas.size());
    std::vector<std::uint8_t> chunk{
        static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
        static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    chunk.insert(chunk.end(), typed.begin(), typed.end());
    for (const int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<std::uint8_t>(crc >> shift));
    png.insert(png.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
    return png;
}

std::vector<PictureCase> GreyPictures(const std::string& text) {
    const QImage symbol = testing::SymbolPicture(text);
    QImage palette = symbol.convertToFormat(QImage::Format_Mono);
    palette.setColorTable({qRgb(250, 250, 250), qRgb(30, 30, 30)});
    return {
        {"grey PNG", Saved(symbol.convertToFormat(QImage::Format_Grayscale8), "PNG")},
        {"one-bit PNG", Saved(symbol.convertToFormat(QImage::Format_Mono), "PNG")},
        {"palette PNG of greys", Saved(palette, "PNG")},
        {"palette PNG of greys, opaque in its tRNS",
         WithPaletteAlphas(Saved(palette, "PNG"), {255, 255})},
        {"palette PNG of greys, half transparent in its tRNS",
         WithPaletteAlphas(Saved(palette, "PNG"), {255, 200})},
        {"grey JPEG", Saved(symbol.convertToFormat(QImage::Format_Grayscale8), "JPG")},
        {"grey BMP", Saved(symbol.convertToFormat(QImage::Format_RGB32), "BMP")},
    };
}

TEST(ReadingTest, APictureOfGreysReachesTheDecoderAsTheLevelsOfItsBmp) {
    for (const PictureCase& c : GreyPictures("grey rows and BMP alike")) {
        SCOPED_TRACE(c.What);
        const picture::DecoderPicture loaded = picture::PictureBytesToDecoderPicture(c.Bytes);
        ASSERT_TRUE(loaded.Grey);
        EXPECT_TRUE(loaded.Bmp.empty());
        const picture::GreyPicture& grey = *loaded.Grey;
        std::vector<std::uint8_t> bmp = picture::PictureBytesToBmp24(c.Bytes);
        ASSERT_GT(grey.Width, 0);
        ASSERT_EQ(bmp.size(), picture::Bmp24Bytes(grey.Width, grey.Height));
        int differing = 0;
        for (int y = 0; y < grey.Height; ++y) {
            const std::uint8_t* row = picture::Bmp24Row(bmp, grey.Height, y);
            for (int x = 0; x < grey.Width; ++x) {
                // A grey's blue, which the box locators threshold, is its level too.
                const std::uint8_t level =
                    grey.Levels[static_cast<std::size_t>(y) * grey.Width + x];
                if (level != decoder::GreyLevel(row[3 * x + 2], row[3 * x + 1], row[3 * x]) ||
                    level != row[3 * x])
                    ++differing;
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(ReadingTest, APictureOfColoursReachesTheDecoderAsItsBmp) {
    const QImage symbol = testing::SymbolPicture("colours");
    const QImage coloured =
        Recoloured(symbol, qRgb(20, 40, 110), qRgb(250, 230, 120), QImage::Format_RGB32);
    for (const char* format : {"PNG", "JPG", "BMP"}) {
        SCOPED_TRACE(format);
        const std::vector<std::uint8_t> bytes = Saved(coloured, format);
        const picture::DecoderPicture loaded = picture::PictureBytesToDecoderPicture(bytes);
        EXPECT_FALSE(loaded.Grey);
        EXPECT_EQ(loaded.Bmp, picture::PictureBytesToBmp24(bytes));
    }
}

TEST(ReadingTest, TheFullProfileReadsPicturesAsTheirBmpsRead) {
    const std::string text = "grey rows and BMP alike";
    for (const PictureCase& c : GreyPictures(text)) {
        SCOPED_TRACE(c.What);
        Reader reader;
        ReadRequest request;  // the full profile
        const ReadOutcome grey = reader.ReadBytes(c.Bytes, request);
        const ReadOutcome bmp = reader.ReadBitmap(picture::PictureBytesToBmp24(c.Bytes), request);
        ASSERT_EQ(grey.End, ReadEnd::Read);
        ASSERT_EQ(bmp.End, ReadEnd::Read);
        EXPECT_EQ(grey.Result, bmp.Result);
        ASSERT_EQ(grey.Reads.size(), 1u);
        ASSERT_EQ(bmp.Reads.size(), 1u);
        const decoder::SymbolRead& a = grey.Reads.front().Read;
        const decoder::SymbolRead& b = bmp.Reads.front().Read;
        EXPECT_EQ(a.DecodedText, text);
        EXPECT_EQ(a.DecodedText, b.DecodedText);
        EXPECT_EQ(a.Version, b.Version);
        EXPECT_EQ(a.MaskPattern, b.MaskPattern);
        EXPECT_EQ(a.Locator, b.Locator);
        for (std::size_t k = 0; k < a.Corners.size(); ++k) {
            EXPECT_EQ(a.Corners[k].X, b.Corners[k].X) << k;
            EXPECT_EQ(a.Corners[k].Y, b.Corners[k].Y) << k;
        }
    }
}

}  // namespace
}  // namespace velmira::library

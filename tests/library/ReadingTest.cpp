// The one entry the front ends read through: how a profile reads, and its retry rule.

#include "library/Reading.h"

#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "tests/app/TestPictures.h"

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

TEST(ReadingTest, ASymbolBeyondCorrectionIsReadAgainAsItStandsWhenAsked) {
    const std::string text = "damaged symbol text";
    const QImage beyond = testing::DamagedSymbolPicture(text, testing::UncorrectableDamage())
                              .convertToFormat(QImage::Format_Grayscale8);
    for (const ReadOptions::Profile profile :
         {ReadOptions::Profile::Designed, ReadOptions::Profile::Full}) {
        SCOPED_TRACE(profile == ReadOptions::Profile::Full ? "full" : "designed");
        Reader reader;
        ReadRequest request;
        request.Profile = profile;
        request.Correct = true;
        const ReadOutcome refused = reader.ReadLuminance(RowsOf(beyond), request);
        ASSERT_EQ(refused.End, ReadEnd::DecodeFailed);
        EXPECT_EQ(refused.Decoding->Kind(), decoder::DecodeErrorKind::Damaged);
        EXPECT_EQ(refused.Failure, picture::FailedRead::SymbolFound);
        EXPECT_FALSE(refused.CorrectionFailed);

        request.RetryUncorrected = true;
        const ReadOutcome retried = reader.ReadLuminance(RowsOf(beyond), request);
        ASSERT_EQ(retried.End, ReadEnd::Read);
        EXPECT_TRUE(retried.CorrectionFailed);
        ASSERT_EQ(retried.Reads.size(), 1u);
        EXPECT_FALSE(retried.Reads.front().Read.Integrity.Intact);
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

}  // namespace
}  // namespace velmira::library

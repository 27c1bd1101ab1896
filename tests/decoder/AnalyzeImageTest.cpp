#include "decoder/ModuleAnalyzeImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::ErrorOf;

testing::Symbol Encode(const std::string& text, int version, char level,
                       QRencodeMode hint = QR_MODE_8) {
    const auto symbol = testing::EncodeString(text, version, level, hint);
    if (!symbol) throw std::runtime_error("libqrencode gave no version " + std::to_string(version));
    return *symbol;
}

// Overwrites the first bits of a version 1 symbol's data stream: columns 20 and 19 from the
// bottom up, right cell first, with the symbol's own mask applied.
testing::Symbol WithLeadingBits(testing::Symbol s, const std::string& bits) {
    for (std::size_t k = 0; k < bits.size(); ++k) {
        const int col = 20 - static_cast<int>(k % 2);
        const int row = 20 - static_cast<int>(k / 2);
        const bool bit = bits[k] == '1';
        s.Dark[static_cast<std::size_t>(row * s.Width + col)] =
            bit != testing::StandardMask(s.FormatMask, row, col) ? 1 : 0;
    }
    return s;
}

// A version 1 symbol with 4-pixel modules in a 116-pixel picture whose dark pixels reach
// `extraRows` rows below the symbol.
std::vector<std::uint8_t> StretchedVersion1(const testing::Symbol& s, int extraRows) {
    testing::Canvas canvas = testing::SymbolCanvas(s, testing::Framed(4, 4));
    for (int y = 100; y < 100 + extraRows; ++y)
        canvas.Set(20, y, testing::kBlack);
    return canvas.Bmp24();
}

TEST(AnalyzeImageTest, DecodesLibqrencodeSymbolsFromAFile) {
    struct Case {
        std::string Data;  // as encoded: ASCII, or Shift-JIS for the Kanji case
        QRencodeMode Hint;
        int Version;
        char Level;
        std::string Text;
    };
    const Case cases[] = {
        {"VELMIRA 2024", QR_MODE_8, 1, 'M', "VELMIRA 2024"},
        {"Hello, world", QR_MODE_8, 1, 'L', "Hello, world"},
        {testing::Utf8ToShiftJis("点茗漾"), QR_MODE_KANJI, 1, 'H', "点茗漾"},
        {testing::Utf8ToShiftJis("QRコード 0123456789"), QR_MODE_KANJI, 3, 'Q',
         "QRコード 0123456789"},
    };
    testing::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        const std::string path = dir.Write(
            "temp_Velmira.bmp",
            testing::DrawSymbol(Encode(c.Data, c.Version, c.Level, c.Hint), testing::Framed(4, 4)));
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages);
        EXPECT_EQ(decoder.AnalyzeImage(path), 1);
        EXPECT_EQ(decoder.DecodedText(), c.Text);
        EXPECT_TRUE(messages.Shown.empty());
    }
}

TEST(AnalyzeImageTest, AnUnsupportedModeIndicatorGivesMinusOne) {
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages);
    const testing::Symbol s = WithLeadingBits(Encode("abc", 1, 'M'), "0111");
    EXPECT_EQ(decoder.AnalyzeBitmap(testing::DrawSymbol(s, testing::Framed(3, 2))), -1);
    EXPECT_EQ(decoder.DecodedText(), "");
}

constexpr auto kScaled = ModuleAnalyzeImage::Sampling::Scaled;

TEST(AnalyzeImageTest, ASizeRejectionWarnsOnceAndGivesZero) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        const char* Text;
        const char* Title;
        ModuleAnalyzeImage::Sampling Sampling = ModuleAnalyzeImage::Sampling::Exact;
    };
    const testing::Symbol v1 = Encode("REJECT ME", 1, 'M');
    const Case cases[] = {
        {"84 x 88 pixels", StretchedVersion1(v1, 4), "縦横のサイズが異なります", "形状異常"},
        {"23 modules", testing::FinderGridBmp(23, 23, 4, 8), "モジュール数が異常です",
         "サイズ異常"},
        {"181 modules", testing::FinderGridBmp(181, 181, 1, 2), "サイズが大きすぎます",
         "サイズ異常"},
        // The scaled sampler counts the modules on the timing patterns.
        {"scaled, 21 x 25 modules", testing::FinderTimingGridBmp(21, 25, 3, 6),
         "縦横のサイズが異なります", "形状異常", kScaled},
        {"scaled, 23 modules", testing::FinderTimingGridBmp(23, 23, 3, 6), "モジュール数が異常です",
         "サイズ異常", kScaled},
        {"scaled, 181 modules", testing::FinderTimingGridBmp(181, 181, 1, 2),
         "サイズが大きすぎます", "サイズ異常", kScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages);
        decoder.SetSampling(c.Sampling);
        ASSERT_EQ(decoder.AnalyzeBitmap(testing::DrawSymbol(v1, testing::Framed(4, 4))), 1);
        EXPECT_EQ(decoder.AnalyzeBitmap(c.Bmp), 0);
        ASSERT_EQ(messages.Shown.size(), 1U);
        EXPECT_EQ(messages.Shown[0].Text, c.Text);
        EXPECT_EQ(messages.Shown[0].Title, c.Title);
        EXPECT_EQ(decoder.DecodedText(), "REJECT ME") << "the last decoded text stays";
        EXPECT_EQ(decoder.Context().ModuleMatrix.Width(), 21);
        EXPECT_EQ(decoder.Context().Version.Value(), 1);
    }
    // One row less of stretch is still 21 modules down.
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages);
    EXPECT_EQ(decoder.AnalyzeBitmap(StretchedVersion1(v1, 1)), 1);
    EXPECT_EQ(decoder.DecodedText(), "REJECT ME");
    EXPECT_TRUE(messages.Shown.empty());
}

TEST(AnalyzeImageTest, AfterARejectionAPictureDecodesAsInAFreshDecoder) {
    const auto good = testing::DrawSymbol(Encode("after", 1, 'Q'), testing::Framed(4, 4));
    RecordingMessageBox messages;
    ModuleAnalyzeImage used(messages);
    ASSERT_EQ(used.AnalyzeBitmap(testing::DrawSymbol(
                  Encode("a longer text in a bigger symbol", 3, 'L'), testing::Framed(3, 4))),
              1);
    ASSERT_EQ(used.AnalyzeBitmap(testing::FinderGridBmp(23, 23, 4, 8)), 0);
    const std::int16_t result = used.AnalyzeBitmap(good);

    RecordingMessageBox freshMessages;
    ModuleAnalyzeImage fresh(freshMessages);
    EXPECT_EQ(result, fresh.AnalyzeBitmap(good));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(used.DecodedText(), "after");
    EXPECT_EQ(used.DecodedText(), fresh.DecodedText());
    EXPECT_EQ(used.Context().DataCodewordCount.Value(), fresh.Context().DataCodewordCount.Value());
    EXPECT_EQ(used.Context().ModuleMatrix.Width(), 21);
    EXPECT_EQ(messages.Shown.size(), 1U);
}

TEST(AnalyzeImageTest, FailuresCarryTheirKindAndStage) {
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        DecodeErrorKind Kind;
        DecodeStage Stage;
        ModuleAnalyzeImage::Sampling Sampling = ModuleAnalyzeImage::Sampling::Exact;
    };
    const testing::Symbol v1 = Encode("stage", 1, 'M');
    const Case cases[] = {
        {"a file shorter than its header", std::vector<std::uint8_t>(40, 0), DecodeErrorKind::File,
         DecodeStage::ReadBitmap},
        {"a top-down bitmap",
         testing::MakeBmp24(
             4, 4, [](int, int) { return testing::kWhite; }, true),
         DecodeErrorKind::Overflow, DecodeStage::ReadBitmap},
        {"a dark corner with no light pixel on the diagonal",
         testing::MakeBmp24(5, 5, [](int, int) { return testing::kBlack; }), DecodeErrorKind::Index,
         DecodeStage::LocateSymbol},
        {"no dark pixel at all",
         testing::MakeBmp24(40, 40, [](int, int) { return testing::kWhite; }),
         DecodeErrorKind::Index, DecodeStage::SampleModules},
        {"11-pixel modules", testing::DrawSymbol(v1, testing::Framed(11, 1)),
         DecodeErrorKind::EmptyArray, DecodeStage::SampleModules},
        {"5 modules: no format information", testing::FinderGridBmp(5, 5, 4, 4),
         DecodeErrorKind::Index, DecodeStage::ReadFormatInformation},
        {"17 modules: version 0", testing::FinderGridBmp(17, 17, 4, 4), DecodeErrorKind::NoLayout,
         DecodeStage::BuildBlockLayout},
        {"a byte count of 255 in 16 data codewords",
         testing::DrawSymbol(WithLeadingBits(v1, "010011111111"), testing::Framed(4, 4)),
         DecodeErrorKind::InsufficientBits, DecodeStage::DecodeSegments},
        {"scaled, no dark pixel at all",
         testing::MakeBmp24(40, 40, [](int, int) { return testing::kWhite; }),
         DecodeErrorKind::NoFinder, DecodeStage::LocateScaledSymbol, kScaled},
        {"scaled, a dark square",
         testing::MakeBmp24(40, 40, [](int, int) { return testing::kBlack; }),
         DecodeErrorKind::NoFinder, DecodeStage::LocateScaledSymbol, kScaled},
        {"scaled, 17 modules: version 0", testing::FinderTimingGridBmp(17, 17, 3, 3),
         DecodeErrorKind::NoLayout, DecodeStage::BuildBlockLayout, kScaled},
        {"scaled, a byte count of 255 in 16 data codewords",
         testing::DrawSymbol(WithLeadingBits(v1, "010011111111"), testing::Framed(3, 0)),
         DecodeErrorKind::InsufficientBits, DecodeStage::DecodeSegments, kScaled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages);
        decoder.SetSampling(c.Sampling);
        const auto error = ErrorOf([&] { decoder.AnalyzeBitmap(c.Bmp); });
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Kind(), c.Kind);
        EXPECT_EQ(error->Stage(), c.Stage);
        EXPECT_TRUE(messages.Shown.empty());
    }

    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages);
    testing::ScratchDir dir;
    const auto missing = ErrorOf([&] { decoder.AnalyzeImage(dir.Path() + "/temp_Velmira.bmp"); });
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->Kind(), DecodeErrorKind::File);
    EXPECT_EQ(missing->Stage(), DecodeStage::ReadBitmap);
}

TEST(AnalyzeImageTest, TheSamplingIsChosenPerDecoderAndExactByDefault) {
    // Modules of 12 pixels: too large for the exact sampler's diagonal, read when scaled.
    const auto bmp = testing::DrawSymbol(Encode("twelve", 1, 'Q'), testing::Framed(12, 2));
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages);
    EXPECT_EQ(decoder.CurrentSampling(), ModuleAnalyzeImage::Sampling::Exact);
    EXPECT_EQ(decoder.AnalyzeBitmap(bmp), 0);
    decoder.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
    EXPECT_EQ(decoder.AnalyzeBitmap(bmp), 1);
    EXPECT_EQ(decoder.DecodedText(), "twelve");
    EXPECT_EQ(decoder.Context().ModulePitchX, 12);
    EXPECT_EQ(decoder.Context().ModulePitchY, 12);
    EXPECT_EQ(KindName(DecodeErrorKind::NoFinder), "no-finder");
    decoder.SetSampling(ModuleAnalyzeImage::Sampling::Exact);
    EXPECT_EQ(decoder.AnalyzeBitmap(bmp), 0);
    ASSERT_EQ(messages.Shown.size(), 2U);
    EXPECT_EQ(messages.Shown[1].Text, "モジュール数が異常です");
}

}  // namespace
}  // namespace velmira::decoder

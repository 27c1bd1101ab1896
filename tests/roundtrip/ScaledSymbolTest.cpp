// Symbols made by libqrencode at one pixel a module and resized by Qt, with and without
// filtering, as a browser's zoom or a scaled screenshot leaves them: read with the scaled
// sampler, each gives back its text exactly.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "picture/QtPicture.h"
#include "tests/roundtrip/SymbolCases.h"
#include "tests/roundtrip/SymbolDecoding.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing::roundtrip {
namespace {

// The symbol at one pixel a module inside `quietZone` light modules, resized to `factorX`
// and `factorY` times its side and handed over as the 24-bit BMP the decoder reads.
std::vector<std::uint8_t> ScaledBmp(const Symbol& symbol, int quietZone, double factorX,
                                    double factorY, Qt::TransformationMode mode) {
    const QImage drawn = picture::LoadPicture(DrawSymbol(symbol, Framed(1, quietZone)));
    const auto width = static_cast<int>(std::lround(drawn.width() * factorX));
    const auto height = static_cast<int>(std::lround(drawn.height() * factorY));
    return picture::EncodeBmp24(drawn.scaled(width, height, Qt::IgnoreAspectRatio, mode));
}

const char* ModeName(Qt::TransformationMode mode) {
    return mode == Qt::FastTransformation ? "nearest" : "bilinear";
}

struct Drawn {
    int Version;
    char Level;
    Content Carried;
};

void PrintTo(const Drawn& d, std::ostream* os) {
    *os << "version " << d.Version << "-" << d.Level << " " << ContentName(d.Carried);
}

// Factors a browser's zoom or a display's scaling gives, and some between. Filtering blurs
// each module edge over a pixel; the fixed threshold then leaves too little of a one- or
// one-and-a-half-pixel module for any sampler, so bilinear factors begin at 2.2.
const std::vector<double>& FactorsFor(Qt::TransformationMode mode) {
    static const std::vector<double> nearest = {1.25, 1.33, 1.5,  1.6, 1.75, 2.2,
                                                2.5,  3.3,  3.75, 4.6, 5.25};
    static const std::vector<double> bilinear = {2.2, 2.5, 2.75, 3.3, 3.75, 4.6, 5.25};
    return mode == Qt::FastTransformation ? nearest : bilinear;
}

class ScaledSymbols : public ::testing::TestWithParam<Drawn> {};

TEST_P(ScaledSymbols, ReadExactly) {
    const Drawn& p = GetParam();
    const std::uint32_t seed = RoundTripSeed() + 700u + static_cast<std::uint32_t>(p.Version);
    RandomText random(seed);
    const SymbolCase c = MakeSymbolCase(p.Carried, p.Version, p.Level, 0.7, random);
    ASSERT_TRUE(c.Made) << c.Summary;

    RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages);
    reader.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
    for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        for (const double factor : FactorsFor(mode)) {
            for (const int quietZone : {0, 4}) {
                SCOPED_TRACE(::testing::Message()
                             << "seed " << seed << ", version " << p.Version << "-" << p.Level
                             << ", mask " << c.Made->FormatMask << ", " << ModeName(mode) << " x "
                             << factor << ", quiet zone " << quietZone << ", " << c.Summary);
                const auto bmp = ScaledBmp(*c.Made, quietZone, factor, factor, mode);
                EXPECT_TRUE(
                    DecodedAs(DecodeBitmap(reader, messages, bmp), *c.Made, c.ExpectedUtf8));
                // The grid's pitch is the picture's: within half a pixel over the symbol.
                const int side = c.Made->Width + 2 * quietZone;
                const double pitch =
                    static_cast<double>(std::lround(side * factor)) / static_cast<double>(side);
                EXPECT_NEAR(reader.Context().ModulePitchX, pitch, 0.5 / c.Made->Width);
                EXPECT_NEAR(reader.Context().ModulePitchY, pitch, 0.5 / c.Made->Width);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    RoundTrip, ScaledSymbols,
    ::testing::Values(Drawn{1, 'M', Content::Alphanumeric}, Drawn{1, 'H', Content::Byte},
                      Drawn{7, 'Q', Content::ShiftJisBytes}, Drawn{20, 'L', Content::Segments},
                      Drawn{40, 'H', Content::Kanji}, Drawn{40, 'M', Content::Numeric}),
    [](const auto& tested) {
        return "Version" + std::to_string(tested.param.Version) + tested.param.Level;
    });

TEST(ScaledSymbols, ReadWhenWidthAndHeightAreScaledApart) {
    RandomText random(RoundTripSeed() + 750u);
    const SymbolCase c = MakeSymbolCase(Content::Byte, 5, 'Q', 0.8, random);
    ASSERT_TRUE(c.Made) << c.Summary;
    RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages);
    reader.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
    struct Case {
        double X, Y;
        Qt::TransformationMode Mode;
    };
    for (const Case k :
         {Case{1.5, 2.5, Qt::FastTransformation}, Case{3.3, 1.25, Qt::FastTransformation},
          Case{2.5, 3.3, Qt::SmoothTransformation}}) {
        SCOPED_TRACE(::testing::Message() << ModeName(k.Mode) << " x " << k.X << " by " << k.Y);
        const auto bmp = ScaledBmp(*c.Made, 2, k.X, k.Y, k.Mode);
        EXPECT_TRUE(DecodedAs(DecodeBitmap(reader, messages, bmp), *c.Made, c.ExpectedUtf8));
        EXPECT_NEAR(reader.Context().ModulePitchX / reader.Context().ModulePitchY, k.X / k.Y, 0.02);
    }
}

// A 110 × 110 picture of a version 1 symbol without a quiet zone, as generators make them:
// 5.24 pixels a module. The exact sampler takes 5 or 6 pixels a module and refuses it.
TEST(ScaledSymbols, AGeneratorsSymbolOf110PixelsReadsOnlyScaled) {
    const std::string text = "VELMIRA 110";
    const Symbol symbol = *EncodeString(text, 1, 'M');
    for (const Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        SCOPED_TRACE(ModeName(mode));
        const auto bmp = ScaledBmp(symbol, 0, 110.0 / 21, 110.0 / 21, mode);
        RecordingMessageBox messages;
        ModuleAnalyzeImage reader(messages);
        const DecodeOutcome exact = DecodeBitmap(reader, messages, bmp);
        EXPECT_EQ(exact.Result, 0);
        EXPECT_EQ(exact.Warnings, std::vector<std::string>{"サイズ異常: モジュール数が異常です"});
        reader.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
        EXPECT_TRUE(DecodedAs(DecodeBitmap(reader, messages, bmp), symbol, text));
    }
}

}  // namespace
}  // namespace velmira::testing::roundtrip

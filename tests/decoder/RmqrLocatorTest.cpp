// The rMQR locator through ModuleAnalyzeImage's full profile: where each symbol lies, how it
// is turned, and that QR Code pictures give it nothing to read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::decoder {
namespace {

struct PlacedCase {
    int Version;
    double Pitch;
    int Turn;
    bool Mirrored;
    int Orientation;  // as the read reports it: the direction its rows run, clockwise
};

// Mirrored first, then turned: a mirrored symbol's rows run the other way.
const PlacedCase kPlaced[] = {
    {4, 3, 0, false, 0},      {9, 2.5, 90, false, 90}, {16, 2, 180, false, 180},
    {19, 4, 270, false, 270}, {23, 3, 0, true, 180},   {31, 1.75, 90, true, 270},
};

TEST(RmqrLocatorTest, EachSymbolIsReadWhereItWasDrawnAtAnyTurn) {
    for (const PlacedCase& c : kPlaced) {
        SCOPED_TRACE(std::to_string(c.Version) + " turned " + std::to_string(c.Turn));
        const std::string text = "PLACED " + std::to_string(c.Version);
        const auto symbol = testing::EncodeRmqr(text, c.Version, 'H');
        ASSERT_TRUE(symbol.has_value());
        testing::Placement where = testing::Framed(c.Pitch, 3);
        where.Left = 17.5;
        where.Top = 11;
        where.TurnDegrees = c.Turn;
        where.Mirrored = c.Mirrored;
        where.Sample = testing::Sampling::Area;
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
        std::int16_t result = 0;
        EXPECT_NO_THROW(result =
                            decoder.AnalyzeBitmap(testing::DrawSymbol(symbol->Modules(), where)));
        ASSERT_EQ(result, kResultDecoded);
        ASSERT_EQ(decoder.Reading().Reads.size(), 1u);
        const SymbolRead& r = decoder.Reading().Reads[0];
        EXPECT_EQ(r.DecodedText, text);
        EXPECT_EQ(r.Type, SymbolType::Rmqr);
        EXPECT_EQ(r.Orientation, c.Orientation);
        EXPECT_EQ(r.Mirrored, c.Mirrored);
        EXPECT_NEAR(r.ModulePitchX, c.Pitch, 0.03 * c.Pitch);
        EXPECT_NEAR(r.ModulePitchY, c.Pitch, 0.05 * c.Pitch);
        const double corners[4][2] = {{0, 0},
                                      {double(symbol->Width), 0},
                                      {double(symbol->Width), double(symbol->Height)},
                                      {0, double(symbol->Height)}};
        for (std::size_t k = 0; k < 4; ++k) {
            const auto want = testing::SymbolToCanvas(where, symbol->Width, symbol->Height,
                                                      corners[k][0], corners[k][1]);
            EXPECT_NEAR(r.Corners[k].X, want[0], 1.0) << "corner " << k;
            EXPECT_NEAR(r.Corners[k].Y, want[1], 1.0) << "corner " << k;
        }
    }
}

TEST(RmqrLocatorTest, QrCodePagesGiveNoRmqrRead) {
    // Finder patterns of QR Code symbols never count as an rMQR timing pattern: the page
    // reads its QR Code symbols alone, with nothing dropped beside them.
    testing::Canvas page(400, 200);
    int left = 10;
    for (const int version : {1, 3, 7}) {
        testing::Placement where = testing::Framed(3, 4);
        where.Left = left;
        where.Top = 20;
        testing::DrawSymbol(
            page,
            testing::SymbolModules(testing::Encode("QR " + std::to_string(version), version, 'M')),
            where);
        left += (17 + 4 * version) * 3 + 20;
    }
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    ASSERT_EQ(decoder.AnalyzeBitmap(page.Bmp24()), kResultDecoded);
    ASSERT_EQ(decoder.Reading().Reads.size(), 3u);
    for (const SymbolRead& r : decoder.Reading().Reads)
        EXPECT_EQ(r.Type, SymbolType::QrCode);
    EXPECT_TRUE(decoder.Reading().Dropped.empty());
}

}  // namespace
}  // namespace velmira::decoder

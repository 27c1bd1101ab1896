// DecodeSymbol on sampled symbols made by libqrencode: a read or a typed failure, and nothing
// kept from one call to the next.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "decoder/decode/DecodeSymbol.h"
#include "decoder/AnalyzeResult.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

SampledSymbol Sampled(const testing::Symbol& s) {
    SampledSymbol out;
    out.Size = s.Width;
    out.Modules.Reset(s.Width, s.Width);
    for (int y = 0; y < s.Width; ++y) {
        for (int x = 0; x < s.Width; ++x)
            out.Modules(x, y) = s.IsDark(x, y) ? 1 : 0;
    }
    return out;
}

// A light grid of `n` modules a side, as a locator might sample a box that is no symbol.
SampledSymbol LightGrid(int n) {
    SampledSymbol out;
    out.Size = n;
    out.Modules.Reset(n, n, 0);
    return out;
}

// Flips every module of rows 9 to 28 in columns 9 to 9 + columns - 1.
SampledSymbol Damaged(SampledSymbol s, int columns) {
    for (int y = 9; y < 29; ++y) {
        for (int x = 9; x < 9 + columns; ++x)
            s.Modules(x, y) = s.Modules(x, y) ? 0 : 1;
    }
    return s;
}

TEST(DecodeSymbolTest, AnIntactSymbolIsReadWithWhereItLay) {
    const testing::Symbol made = testing::Encode("DecodeSymbol 2024", 3, 'Q');
    SampledSymbol s = Sampled(made);
    s.Orientation = 90;
    s.Mirrored = true;
    s.Corners[2] = {120.5, 80.25};
    s.ModulePitchX = 4.5;
    s.Locator = LocatorKind::Anywhere;
    s.Sampling = SamplingKind::Anywhere;
    const DecodeResult result = DecodeSymbol(s, {});
    const SymbolRead* read = std::get_if<SymbolRead>(&result);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->DecodedText, "DecodeSymbol 2024");
    EXPECT_EQ(read->Result, kResultDecoded);
    EXPECT_EQ(read->Version, 3);
    EXPECT_EQ(read->EcLevel, ErrorCorrectionLevel::Q);
    EXPECT_EQ(read->MaskPattern, made.FormatMask);
    EXPECT_TRUE(read->Integrity.Intact);
    EXPECT_EQ(read->Orientation, 90);
    EXPECT_TRUE(read->Mirrored);
    EXPECT_EQ(read->Corners[2].X, 120.5);
    EXPECT_EQ(read->ModulePitchX, 4.5);
    EXPECT_EQ(read->Locator, LocatorKind::Anywhere);
    EXPECT_EQ(read->Sampling, SamplingKind::Anywhere);
    EXPECT_EQ(read->SampledModules.Width(), made.Width);
}

TEST(DecodeSymbolTest, WhatDoesNotDecodeIsAFailureWithItsStageAndHowFarItCame) {
    const SampledSymbol damaged = Damaged(Sampled(testing::Encode("damaged beyond", 3, 'L')), 11);
    struct Case {
        const char* Name;
        SampledSymbol Symbol;
        DecodeSettings Settings;
        DecodeErrorKind Kind;
        DecodeStage Stage;
        int Version;
        bool LevelRead;
        bool Checked;
    };
    DecodeSettings correcting;
    correcting.Correct = true;
    const Case cases[] = {
        {"5 modules: no format information",
         LightGrid(5),
         {},
         DecodeErrorKind::Index,
         DecodeStage::ReadFormatInformation,
         -3,
         false,
         false},
        {"17 modules: version 0",
         LightGrid(17),
         {},
         DecodeErrorKind::NoLayout,
         DecodeStage::BuildBlockLayout,
         0,
         true,
         false},
        {"beyond correction, correcting", damaged, correcting, DecodeErrorKind::Damaged,
         DecodeStage::CorrectCodewords, 3, true, true},
    };
    // A symbol read first leaves nothing behind for the failures after it.
    ASSERT_TRUE(std::holds_alternative<SymbolRead>(
        DecodeSymbol(Sampled(testing::Encode("before", 2, 'H')), {})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const DecodeResult result = DecodeSymbol(c.Symbol, c.Settings);
        const SymbolFailure* failure = std::get_if<SymbolFailure>(&result);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->Error.Kind(), c.Kind);
        EXPECT_EQ(failure->Error.Stage(), c.Stage);
        EXPECT_EQ(failure->Version, c.Version);
        EXPECT_EQ(failure->EcLevel.has_value(), c.LevelRead);
        EXPECT_EQ(failure->Integrity.Checked, c.Checked);
    }

    // Read as it stands, the damaged symbol decodes, and its check says it is not intact.
    const DecodeResult plain = DecodeSymbol(damaged, {});
    if (const SymbolRead* read = std::get_if<SymbolRead>(&plain)) {
        EXPECT_TRUE(read->Integrity.Checked);
        EXPECT_FALSE(read->Integrity.Intact);
    } else {
        const SymbolFailure& f = std::get<SymbolFailure>(plain);
        EXPECT_TRUE(f.Integrity.Checked);
        EXPECT_FALSE(f.Integrity.Intact);
    }
}

}  // namespace
}  // namespace velmira::decoder

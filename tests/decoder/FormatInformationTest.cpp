#include "decoder/geometry/FormatInformation.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/ModuleSampler.h"
#include "decoder/locate/SymbolLocator.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::KindOf;

using testing::kFirstFormatCopy;

// The 15-bit format information of ISO/IEC 18004 Annex C: 5 data bits, the remainder of the
// BCH (15, 5) code with generator x^10 + x^8 + x^5 + x^4 + x^2 + x + 1, and the mask 0x5412.
int FormatInformation(int levelIndicator, int mask) {
    const int data = (levelIndicator << 3) | mask;
    int remainder = data << 10;
    for (int bit = 14; bit >= 10; --bit) {
        if ((remainder >> bit) & 1) remainder ^= 0x537 << (bit - 10);
    }
    return ((data << 10) | remainder) ^ 0x5412;
}

// A 21-module grid holding `format` (bit 14 first) in the first copy's modules and
// `background` everywhere else.
void PlaceFormat(DecodeContext& ctx, int format, std::int16_t background = 0) {
    ctx.SymbolSize = 21;
    ctx.ModuleMatrix.Reset(21, 21, background);
    for (int i = 0; i < 15; ++i) {
        ctx.ModuleMatrix(kFirstFormatCopy[i][0], kFirstFormatCopy[i][1]) =
            static_cast<std::int16_t>((format >> (14 - i)) & 1);
    }
}

TEST(FormatInformationTest, StandardFormatInformationGivesEveryLevelAndMask) {
    // Level indicators: L 01, M 00, Q 11, H 10.
    const std::pair<const char*, int> levels[] = {{"L", 1}, {"M", 0}, {"Q", 3}, {"H", 2}};
    // Two entries of Annex C, Table C.1, pin the code computed above.
    EXPECT_EQ(FormatInformation(0, 0), 0x5412);
    EXPECT_EQ(FormatInformation(1, 0), 0x77C4);
    for (const auto& [letter, indicator] : levels) {
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE(std::string(letter) + " mask " + std::to_string(mask));
            for (const std::int16_t background : {std::int16_t{0}, std::int16_t{1}}) {
                DecodeContext ctx;
                PlaceFormat(ctx, FormatInformation(indicator, mask), background);
                ReadFormatInformation(ctx);
                EXPECT_EQ(ctx.EcLevel, letter);
                EXPECT_EQ(ctx.MaskPattern.Value(), mask);
                EXPECT_EQ(ctx.FormatMaskText, "101010000010010");
                const int unmasked = FormatInformation(indicator, mask) ^ 0x5412;
                for (int i = 0; i < 15; ++i) {
                    EXPECT_EQ(ctx.FormatBits[i].Value(), (unmasked >> (14 - i)) & 1) << i;
                }
            }
        }
    }
}

TEST(FormatInformationTest, FixedPatternsGiveTheirLevelAndMask) {
    struct Case {
        const char* Name;
        int Modules;
        const char* Level;
        int Mask;
    };
    const Case cases[] = {
        {"modules equal to the mask", 0x5412, "M", 0},
        {"all light", 0x0000, "H", 5},
        {"all dark", 0x7FFF, "L", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodeContext ctx;
        PlaceFormat(ctx, c.Modules, static_cast<std::int16_t>(c.Modules == 0 ? 1 : 0));
        ReadFormatInformation(ctx);
        EXPECT_EQ(ctx.EcLevel, c.Level);
        EXPECT_EQ(ctx.MaskPattern.Value(), c.Mask);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(ctx.FormatModules[i].Value(), (c.Modules >> (14 - i)) & 1) << i;
        }
    }
}

TEST(FormatInformationTest, OnlyTheFirstFiveModulesMatter) {
    const int format = FormatInformation(3, 6);  // Q, mask 6
    for (int i = 5; i < 15; ++i) {
        SCOPED_TRACE(i);
        DecodeContext ctx;
        PlaceFormat(ctx, format ^ (1 << (14 - i)));
        ReadFormatInformation(ctx);
        EXPECT_EQ(ctx.EcLevel, "Q");
        EXPECT_EQ(ctx.MaskPattern.Value(), 6);
    }
    DecodeContext ctx;
    PlaceFormat(ctx, format ^ (1 << 12));  // index 2, the mask's high bit
    ReadFormatInformation(ctx);
    EXPECT_EQ(ctx.EcLevel, "Q");
    EXPECT_EQ(ctx.MaskPattern.Value(), 2);
    PlaceFormat(ctx, format ^ (1 << 13));  // index 1: level bits 10, H
    ReadFormatInformation(ctx);
    EXPECT_EQ(ctx.EcLevel, "H");
    EXPECT_EQ(ctx.MaskPattern.Value(), 6);
}

TEST(FormatInformationTest, ReadsTheFirstCopyOfLibqrencodeSymbols) {
    // libqrencode picks the mask; varied texts meet most of the eight. The second copy,
    // checked against its BCH code by the factory, tells what the first must give; damaging
    // that second copy changes nothing.
    const char* texts[] = {"1",          "HELLO",
                           "velmira",    "https://example.com/q?a=1",
                           "0123456789", "QR CODE TEST 42",
                           "abcXYZ",     "MIXED mixed 123",
                           "x",          "zz9"};
    for (const char level : {'L', 'M', 'Q', 'H'}) {
        for (const char* text : texts) {
            const auto symbol = testing::EncodeString(text, 4, level);
            ASSERT_TRUE(symbol.has_value()) << text;
            SCOPED_TRACE(std::string(text) + " " + level);
            testing::Symbol damaged = *symbol;
            const int n = damaged.Width;
            for (int k = 0; k < 8; ++k)
                damaged.Dark[8 * n + n - 1 - k] ^= 1;  // row 8, right
            for (int k = 0; k < 7; ++k)
                damaged.Dark[(n - 1 - k) * n + 8] ^= 1;  // column 8, bottom
            for (const testing::Symbol* s :
                 std::array<const testing::Symbol*, 2>{&*symbol, &damaged}) {
                DecodeContext ctx;
                ReadBitmapBytes(ctx, testing::DrawSymbol(*s, testing::Framed(2, 4)));
                const LocateOutcome out = LocateSymbol(ctx);
                ASSERT_FALSE(out.Rejection.has_value());
                SampleModules(ctx, out.Box);
                ReadFormatInformation(ctx);
                EXPECT_EQ(ctx.EcLevel, std::string(1, symbol->FormatLevel));
                EXPECT_EQ(ctx.MaskPattern.Value(), symbol->FormatMask);
            }
        }
    }
}

TEST(FormatInformationTest, AGridWithoutRow8IsAnIndexError) {
    for (const int size : {8, 5, 1}) {
        SCOPED_TRACE(size);
        DecodeContext ctx;
        ctx.SymbolSize = size;
        ctx.ModuleMatrix.Reset(size, size, 0);
        EXPECT_EQ(KindOf([&] { ReadFormatInformation(ctx); }), DecodeErrorKind::Index);
    }
}

}  // namespace
}  // namespace velmira::decoder

// Micro QR symbols made by segno, drawn into pictures and read by the full profile: every
// version at module sizes from 1.5 px, at each quarter turn, mirrored and light on dark, beside
// a QR Code symbol; each read checked against segno's text and the place it was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/Canvas.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/MicroQrSymbols.h"
#include "tests/support/PageDrawing.h"

namespace velmira::decoder {
namespace {

using testing::MicroQrSymbol;
using testing::MicroQrSymbols;
using testing::Placement;
using testing::Polarity;
using testing::Sampling;
using testing::SymbolModules;

#define REQUIRE_SEGNO()           \
    if (MicroQrSymbols().empty()) \
    GTEST_SKIP() << "no Micro QR symbols: segno was not there when the tests were built"

SymbolModules ModulesOf(const MicroQrSymbol& s) {
    return SymbolModules(s.Size, s.Size,
                         [&](int column, int row) { return s.IsDark(column, row); });
}

// The first symbol of each designator, M1 to M4-Q.
std::vector<const MicroQrSymbol*> OneOfEach() {
    std::vector<const MicroQrSymbol*> out;
    for (const MicroQrSymbol& s : MicroQrSymbols()) {
        bool seen = false;
        for (const MicroQrSymbol* t : out)
            seen = seen || t->Designator == s.Designator;
        if (!seen) out.push_back(&s);
    }
    return out;
}

std::vector<SymbolRead> ReadAll(const std::vector<std::uint8_t>& bmp) {
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    try {
        decoder.AnalyzeBitmap(bmp);
    } catch (const DecodeError&) {
        return {};
    }
    return decoder.Reading().Reads;
}

// The read's corners where the symbol was drawn, its own top-left first.
void ExpectCorners(const SymbolRead& r, const Placement& p, int size) {
    const double tolerance = 0.75 + 0.1 * p.Pitch;
    const double own[4][2] = {{0, 0}, {1.0 * size, 0}, {1.0 * size, 1.0 * size}, {0, 1.0 * size}};
    for (int k = 0; k < 4; ++k) {
        const auto want = testing::SymbolToCanvas(p, size, size, own[k][0], own[k][1]);
        EXPECT_NEAR(r.Corners[static_cast<std::size_t>(k)].X, want[0], tolerance) << "corner " << k;
        EXPECT_NEAR(r.Corners[static_cast<std::size_t>(k)].Y, want[1], tolerance) << "corner " << k;
    }
}

// The symbol turned by `degrees` about its centre (clockwise on the picture), in a quiet zone
// of 4 modules, `pitch` pixels a module; each pixel the share of it that dark modules cover,
// from 4 × 4 points.
std::vector<std::uint8_t> TiltedBmp(const MicroQrSymbol& s, double pitch, double degrees) {
    const double side = (s.Size + 8) * pitch * 1.2;
    const int w = static_cast<int>(side);
    testing::Canvas canvas(w, w);
    const double angle = degrees * std::numbers::pi / 180;
    const double c = std::cos(angle);
    const double n = std::sin(angle);
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            int dark = 0;
            for (int k = 0; k < 16; ++k) {
                const double px = x + (k % 4 + 0.5) / 4 - side / 2;
                const double py = y + (k / 4 + 0.5) / 4 - side / 2;
                // Back onto the upright symbol, in modules from its top-left corner.
                const double u = (c * px + n * py) / pitch + s.Size / 2.0;
                const double v = (-n * px + c * py) / pitch + s.Size / 2.0;
                const int column = static_cast<int>(std::floor(u));
                const int row = static_cast<int>(std::floor(v));
                if (column >= 0 && row >= 0 && column < s.Size && row < s.Size &&
                    s.IsDark(column, row)) {
                    ++dark;
                }
            }
            const auto level = static_cast<std::uint8_t>(255 - dark * 255 / 16);
            canvas.Set(x, y, {level, level, level});
        }
    }
    return canvas.Bmp24();
}

TEST(MicroQrLocatorTest, EveryVersionReadsAtEachTurnMirroredAndAtSmallModules) {
    REQUIRE_SEGNO();
    struct Scale {
        double Pitch;
        Sampling Sample;
    };
    const Scale scales[] = {{1.5, Sampling::Area},  {2, Sampling::Nearest}, {2.6, Sampling::Area},
                            {3, Sampling::Nearest}, {4.5, Sampling::Area},  {8, Sampling::Nearest}};
    for (const MicroQrSymbol* s : OneOfEach()) {
        for (const Scale& scale : scales) {
            for (const int turn : {0, 90, 180, 270}) {
                for (const bool mirrored : {false, true}) {
                    SCOPED_TRACE(s->Designator + " \"" + s->Text + "\" at " +
                                 std::to_string(scale.Pitch) + " px, turned " +
                                 std::to_string(turn) + (mirrored ? ", mirrored" : ""));
                    Placement p = testing::Framed(scale.Pitch, 3);
                    p.Sample = scale.Sample;
                    p.TurnDegrees = turn;
                    p.Mirrored = mirrored;
                    const std::vector<SymbolRead> reads = ReadAll(DrawSymbol(ModulesOf(*s), p));
                    ASSERT_EQ(reads.size(), 1u);
                    const SymbolRead& r = reads[0];
                    EXPECT_EQ(r.Type, SymbolType::MicroQr);
                    EXPECT_EQ(r.DecodedText, s->Text);
                    EXPECT_EQ(r.Version, s->Version);
                    EXPECT_EQ(r.MaskPattern, s->Mask);
                    EXPECT_TRUE(r.Integrity.Intact);
                    EXPECT_EQ(r.Orientation, turn);
                    EXPECT_EQ(r.Mirrored, mirrored);
                    EXPECT_FALSE(r.Reversed);
                    EXPECT_NEAR(r.ModulePitchX, scale.Pitch, 0.1 * scale.Pitch);
                    ExpectCorners(r, p, s->Size);
                }
            }
        }
    }
}

TEST(MicroQrLocatorTest, LightOnDarkSymbolsAndColoursRead) {
    REQUIRE_SEGNO();
    struct Look {
        Polarity Shade;
        testing::Rgb Dark;
        testing::Rgb Light;
    };
    const Look looks[] = {{Polarity::LightOnDark, testing::kBlack, testing::kWhite},
                          {Polarity::DarkOnLight, {20, 40, 120}, {250, 240, 200}},
                          {Polarity::LightOnDark, {30, 30, 30}, {200, 200, 200}}};
    for (const MicroQrSymbol* s : OneOfEach()) {
        for (const Look& look : looks) {
            for (const int turn : {0, 270}) {
                SCOPED_TRACE(s->Designator + " turned " + std::to_string(turn));
                Placement p = testing::Framed(3.5, 3);
                p.Sample = Sampling::Area;
                p.Shade = look.Shade;
                p.Dark = look.Dark;
                p.Light = look.Light;
                p.TurnDegrees = turn;
                const std::vector<SymbolRead> reads = ReadAll(DrawSymbol(ModulesOf(*s), p));
                ASSERT_EQ(reads.size(), 1u);
                EXPECT_EQ(reads[0].DecodedText, s->Text);
                EXPECT_EQ(reads[0].Reversed, look.Shade == Polarity::LightOnDark);
                EXPECT_EQ(reads[0].Orientation, turn);
            }
        }
    }
}

// Sides at any angle to the picture's axes, either way, at small and large modules.
TEST(MicroQrLocatorTest, SymbolsTurnedByAnyAngleRead) {
    REQUIRE_SEGNO();
    for (const MicroQrSymbol* s : OneOfEach()) {
        for (const double pitch : {2.5, 4.0, 7.0}) {
            for (const double degrees : {-8.0, -3.5, 1.5, 5.0, -25.0, 33.0, 44.0}) {
                SCOPED_TRACE(s->Designator + " at " + std::to_string(pitch) + " px, tilted " +
                             std::to_string(degrees));
                const std::vector<SymbolRead> reads = ReadAll(TiltedBmp(*s, pitch, degrees));
                ASSERT_EQ(reads.size(), 1u);
                EXPECT_EQ(reads[0].Type, SymbolType::MicroQr);
                EXPECT_EQ(reads[0].DecodedText, s->Text);
                EXPECT_EQ(reads[0].Orientation, 0);
                EXPECT_NEAR(reads[0].ModulePitchX, pitch, 0.1 * pitch);
            }
        }
    }
}

// The symbol under a perspective: module point (u, v), from its top-left corner, lands at
// (origin + u × across + v × down) / (1 + g × u + h × v) pixels, its quiet zone light; each
// pixel the share of it that dark modules cover, from 4 × 4 points.
struct Perspective {
    double Pitch;
    double Degrees;  // the turn of the first row
    double G;        // modules shrink along the rows by this share a module
    double H;        // and down the columns
};

std::vector<std::uint8_t> PerspectiveBmp(const MicroQrSymbol& s, const Perspective& p) {
    const double angle = p.Degrees * std::numbers::pi / 180;
    const double ax = p.Pitch * std::cos(angle), ay = p.Pitch * std::sin(angle);
    const double bx = -ay, by = ax;
    const double origin = 6 * p.Pitch;
    const int w = static_cast<int>((s.Size + 12) * p.Pitch);
    testing::Canvas canvas(w, w);
    for (int y = 0; y < w; ++y) {
        for (int x = 0; x < w; ++x) {
            int dark = 0;
            for (int k = 0; k < 16; ++k) {
                const double px = x + (k % 4 + 0.5) / 4;
                const double py = y + (k / 4 + 0.5) / 4;
                // px (1 + g u + h v) = origin + u ax + v bx, and so for py: two equations in
                // u and v.
                const double a11 = ax - p.G * px, a12 = bx - p.H * px, r1 = px - origin;
                const double a21 = ay - p.G * py, a22 = by - p.H * py, r2 = py - origin;
                const double det = a11 * a22 - a12 * a21;
                const double u = (r1 * a22 - a12 * r2) / det;
                const double v = (a11 * r2 - r1 * a21) / det;
                const int column = static_cast<int>(std::floor(u));
                const int row = static_cast<int>(std::floor(v));
                if (column >= 0 && row >= 0 && column < s.Size && row < s.Size &&
                    s.IsDark(column, row)) {
                    ++dark;
                }
            }
            const auto level = static_cast<std::uint8_t>(255 - dark * 255 / 16);
            canvas.Set(x, y, {level, level, level});
        }
    }
    return canvas.Bmp24();
}

// A mild perspective: modules that grow or shrink by up to a seventh across the symbol, along
// its rows, down its columns or both, on their own and turned. (An M1 under a stronger one, or
// under one along both axes at once, is beyond this locator.)
TEST(MicroQrLocatorTest, SymbolsUnderAMildPerspectiveRead) {
    REQUIRE_SEGNO();
    const Perspective views[] = {{4, 0, 0.008, 0},  {4, 0, -0.008, 0},      {5, 0, 0, 0.008},
                                 {5, 0, 0, -0.008}, {4.5, 0, 0.005, 0.005}, {3, 0, -0.006, -0.004},
                                 {6, 4, 0.006, 0},  {4, -15, -0.006, 0}};
    for (const MicroQrSymbol* s : OneOfEach()) {
        for (const Perspective& view : views) {
            SCOPED_TRACE(s->Designator + " at " + std::to_string(view.Pitch) + " px, turned " +
                         std::to_string(view.Degrees) + ", g " + std::to_string(view.G) + ", h " +
                         std::to_string(view.H));
            const std::vector<SymbolRead> reads = ReadAll(PerspectiveBmp(*s, view));
            ASSERT_EQ(reads.size(), 1u);
            EXPECT_EQ(reads[0].Type, SymbolType::MicroQr);
            EXPECT_EQ(reads[0].DecodedText, s->Text);
        }
    }
}

// A QR Code symbol and Micro QR symbols in one picture: each read once, as its own type, in
// reading order; the QR Code symbol's finders give no Micro QR read.
TEST(MicroQrLocatorTest, MicroQrAndQrCodeSymbolsReadTogether) {
    REQUIRE_SEGNO();
    const testing::Symbol qr = testing::Encode("QR BESIDE MICRO QR", 2, 'M');
    const MicroQrSymbol* m4 = OneOfEach().back();
    const MicroQrSymbol* m2 = OneOfEach()[1];
    for (const double pitch : {2.0, 3.0, 5.0}) {
        SCOPED_TRACE("pitch " + std::to_string(pitch));
        testing::Canvas canvas(static_cast<int>(80 * pitch), static_cast<int>(40 * pitch));
        const auto place = [&](double left, double top, int turn) {
            Placement p;
            p.Pitch = pitch;
            p.Left = left * pitch;
            p.Top = top * pitch;
            p.QuietModules = 2;
            p.TurnDegrees = turn;
            return p;
        };
        testing::DrawSymbol(canvas, SymbolModules(qr), place(4, 4, 0));
        testing::DrawSymbol(canvas, ModulesOf(*m4), place(40, 6, 90));
        testing::DrawSymbol(canvas, ModulesOf(*m2), place(62, 8, 0));
        const std::vector<SymbolRead> reads = ReadAll(canvas.Bmp24());
        ASSERT_EQ(reads.size(), 3u);
        EXPECT_EQ(reads[0].Type, SymbolType::QrCode);
        EXPECT_EQ(reads[0].DecodedText, "QR BESIDE MICRO QR");
        EXPECT_EQ(reads[1].Type, SymbolType::MicroQr);
        EXPECT_EQ(reads[1].DecodedText, m4->Text);
        EXPECT_EQ(reads[1].Orientation, 90);
        EXPECT_EQ(reads[2].Type, SymbolType::MicroQr);
        EXPECT_EQ(reads[2].DecodedText, m2->Text);
    }
}

// The designed profile reads QR Code alone, as it was designed.
TEST(MicroQrLocatorTest, TheDesignedProfileLooksForNoMicroQr) {
    REQUIRE_SEGNO();
    const MicroQrSymbol* s = OneOfEach().back();
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Designed());
    Placement p = testing::Framed(4, 3);
    try {
        decoder.AnalyzeBitmap(DrawSymbol(ModulesOf(*s), p));
    } catch (const DecodeError&) {
    }
    for (const SymbolRead& r : decoder.Reading().Reads)
        EXPECT_NE(r.Type, SymbolType::MicroQr);
}

}  // namespace
}  // namespace velmira::decoder

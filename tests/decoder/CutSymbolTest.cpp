// Symbols that the picture's edge cuts, as a screenshot's frame or a cropped photo leaves
// them: where the modules lost lie within correction, through one finder or two, the symbol
// reads with correction, with libqrencode's text, and is marked as cut; without correction,
// or beyond it, it is not read. Never is a text read wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"

namespace velmira::decoder {
namespace {

using testing::Encode;
using testing::Placement;

enum class Edge { Left, Top, Right, Bottom };

const char* EdgeName(Edge e) {
    switch (e) {
        case Edge::Left:
            return "left";
        case Edge::Top:
            return "top";
        case Edge::Right:
            return "right";
        case Edge::Bottom:
            return "bottom";
    }
    return "";
}

struct Cut {
    int Version;
    char Level;
    int Turn;  // degrees clockwise
    Edge Side;
    int Modules;  // modules of the symbol beyond the picture's edge
    bool Reads;   // with correction
};

void PrintTo(const Cut& c, std::ostream* os) {
    *os << "version " << c.Version << "-" << c.Level << " turned " << c.Turn << ", " << c.Modules
        << " modules past the " << EdgeName(c.Side) << " edge";
}

constexpr int kPitch = 4;
constexpr int kQuiet = 4;

// The symbol in a quiet zone of 4 modules but on the cut side, where the picture ends
// `Modules` modules inside the symbol.
std::vector<std::uint8_t> CutPicture(const testing::Symbol& s, const Cut& c) {
    const int n = s.Width;
    const int whole = (n + 2 * kQuiet) * kPitch;
    const int kept = (n + kQuiet - c.Modules) * kPitch;
    Placement at;
    at.Pitch = kPitch;
    at.TurnDegrees = c.Turn;
    at.Left = c.Side == Edge::Left ? -c.Modules * kPitch : kQuiet * kPitch;
    at.Top = c.Side == Edge::Top ? -c.Modules * kPitch : kQuiet * kPitch;
    const bool acrossCut = c.Side == Edge::Left || c.Side == Edge::Right;
    at.CanvasWidth = acrossCut ? kept : whole;
    at.CanvasHeight = acrossCut ? whole : kept;
    return testing::DrawSymbol(s, at);
}

class CutSymbols : public ::testing::TestWithParam<Cut> {};

TEST_P(CutSymbols, ReadWithCorrectionAndMarkedOrNotAtAll) {
    const Cut& c = GetParam();
    const std::string text = "CUT " + std::to_string(c.Version) + "-" + c.Level + " 2024";
    const testing::Symbol s = Encode(text, c.Version, c.Level);
    const std::vector<std::uint8_t> bmp = CutPicture(s, c);
    for (const bool correct : {true, false}) {
        SCOPED_TRACE(correct ? "correcting" : "not correcting");
        ReadOptions options = ReadOptions::Full();
        options.Correct = correct;
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages, options);
        std::vector<SymbolRead> reads;
        try {
            decoder.AnalyzeBitmap(bmp);
            reads = decoder.Reading().Reads;
        } catch (const DecodeError& e) {
            EXPECT_TRUE(e.Kind() == DecodeErrorKind::Damaged ||
                        e.Kind() == DecodeErrorKind::NoFinder)
                << e.Detail();
        }
        EXPECT_TRUE(messages.Shown.empty());
        for (const SymbolRead& r : reads)
            EXPECT_EQ(r.DecodedText, text) << "a wrong text read";
        if (!(correct && c.Reads)) {
            EXPECT_TRUE(reads.empty());
            continue;
        }
        ASSERT_EQ(reads.size(), 1u);
        const SymbolRead& r = reads.front();
        EXPECT_TRUE(r.CutByEdge);
        EXPECT_FALSE(r.Integrity.Intact);
        EXPECT_EQ(r.Version, c.Version);
        EXPECT_EQ(r.Orientation, c.Turn);
        EXPECT_EQ(r.Locator, LocatorKind::Anywhere);
        EXPECT_NEAR(r.ModulePitchX, kPitch, 0.05 * kPitch);
    }
}

// The edges that cut one finder: the symbol's own right and bottom sides wherever its turn
// puts them.
INSTANTIATE_TEST_SUITE_P(
    OneFinderCut, CutSymbols,
    ::testing::Values(Cut{2, 'H', 0, Edge::Right, 3, true}, Cut{3, 'Q', 0, Edge::Bottom, 2, true},
                      Cut{5, 'H', 0, Edge::Right, 1, true}, Cut{7, 'Q', 0, Edge::Bottom, 3, true},
                      Cut{10, 'H', 0, Edge::Right, 2, true}, Cut{4, 'H', 90, Edge::Left, 2, true},
                      Cut{6, 'Q', 180, Edge::Top, 3, true}, Cut{8, 'H', 270, Edge::Top, 1, true}));
// Its left and top sides cut two: the one finder left and the rest of a cut one on its row
// or column place the symbol.
INSTANTIATE_TEST_SUITE_P(TwoFindersCut, CutSymbols,
                         ::testing::Values(Cut{3, 'H', 0, Edge::Left, 2, true},
                                           Cut{5, 'H', 0, Edge::Top, 1, true},
                                           Cut{6, 'H', 90, Edge::Right, 1, true},
                                           Cut{4, 'Q', 180, Edge::Bottom, 3, true}));
// Level L corrects 7 % of its codewords: a third of the modules gone is beyond it.
INSTANTIATE_TEST_SUITE_P(BeyondCorrection, CutSymbols,
                         ::testing::Values(Cut{2, 'L', 0, Edge::Right, 6, false},
                                           Cut{4, 'L', 0, Edge::Bottom, 8, false}));

TEST(CutSymbolTest, ASymbolAgainstTheEdgeIsNotCut) {
    // No quiet zone, the symbol's modules up to every edge of the picture: nothing is lost.
    const testing::Symbol s = Encode("AGAINST THE EDGE", 3, 'M');
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
    decoder.AnalyzeBitmap(testing::DrawSymbol(s, testing::Framed(kPitch, 0)));
    ASSERT_EQ(decoder.Reading().Reads.size(), 1u);
    EXPECT_EQ(decoder.Reading().Reads[0].DecodedText, "AGAINST THE EDGE");
    EXPECT_FALSE(decoder.Reading().Reads[0].CutByEdge);
    EXPECT_TRUE(decoder.Reading().Reads[0].Integrity.Intact);
}

}  // namespace
}  // namespace velmira::decoder

// Label sheets as label printers print them: symbols of mixed versions side by side with no
// quiet zone of their own, a module or two apart, made by libqrencode and by zint. Every
// label reads once, with the text its encoder was given, where it was drawn, and nothing else
// reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::decoder {
namespace {

using testing::Encode;
using testing::kPaper;
using testing::Page;
using testing::Placement;
using testing::SymbolModules;

enum class Encoder { Libqrencode, Zint };

struct Label {
    int Version;
    std::string Text;
};

struct Sheet {
    std::string Name;
    Encoder Maker;
    int Pitch;  // pixels a module
    int Gap;    // light modules between neighbouring labels
    std::vector<std::vector<Label>> Rows;
};

// A label as drawn: its text and its top-left corner and side in pixels.
struct Drawn {
    std::string Text;
    double Left = 0;
    double Top = 0;
    double Side = 0;
};

// Level M, as both encoders are asked for it.
std::optional<SymbolModules> Make(Encoder maker, const Label& label) {
    if (maker == Encoder::Zint) return testing::ZintQrCode(label.Text, label.Version, 2);
    return SymbolModules(Encode(label.Text, label.Version, 'M'));
}

// Labels left to right along each row, their top edges in line, `Gap` modules apart, and each
// row `Gap` modules below the tallest label of the row above; the sheet keeps a margin of two
// modules round them.
std::vector<std::uint8_t> DrawSheet(const Sheet& sheet, std::vector<Drawn>& drawn) {
    constexpr int kMargin = 2;
    struct Placed {
        SymbolModules Modules;
        Drawn Where;
    };
    std::vector<Placed> placed;
    int top = kMargin;
    int width = 0;
    for (const std::vector<Label>& row : sheet.Rows) {
        int left = kMargin;
        int tallest = 0;
        for (const Label& label : row) {
            std::optional<SymbolModules> modules = Make(sheet.Maker, label);
            if (!modules) {
                ADD_FAILURE() << "no symbol of " << label.Text;
                return {};
            }
            const int side = modules->Cols;
            placed.push_back({*modules,
                              {label.Text, static_cast<double>(left * sheet.Pitch),
                               static_cast<double>(top * sheet.Pitch),
                               static_cast<double>(side * sheet.Pitch)}});
            left += side + sheet.Gap;
            tallest = std::max(tallest, side);
        }
        width = std::max(width, left - sheet.Gap + kMargin);
        top += tallest + sheet.Gap;
    }
    const int height = top - sheet.Gap + kMargin;
    Page page(width * sheet.Pitch, height * sheet.Pitch, kPaper);
    for (const Placed& p : placed) {
        Placement at;
        at.Pitch = sheet.Pitch;
        at.Left = p.Where.Left;
        at.Top = p.Where.Top;
        page.Draw(p.Modules, at);
        drawn.push_back(p.Where);
    }
    return page.Bmp();
}

// The labels of one sheet as the generator of a printing run numbers them.
std::vector<Label> Numbered(const std::string& prefix, const std::vector<int>& versions) {
    std::vector<Label> labels;
    for (std::size_t k = 0; k < versions.size(); ++k)
        labels.push_back({versions[k], prefix + "-" + std::to_string(100 + k)});
    return labels;
}

const std::vector<Sheet>& Sheets() {
    static const std::vector<Sheet> sheets = {
        // The centres of 2 px finders lie on pixel edges: the timing lines between them must
        // land on each pixel once.
        {"libqrencode, 2 px, 2 apart, versions 1 to 8",
         Encoder::Libqrencode,
         2,
         2,
         {{{8, "LBL23-000-ANY"},
           {6, "LBL23-001-D9E"},
           {2, "LBL23-002-PD1"},
           {2, "LBL23-003-CZU"},
           {8, "LBL23-004-EE0"}},
          {{2, "LBL23-005-2EN"},
           {7, "LBL23-006-0Q0"},
           {6, "LBL23-007-T03"},
           {5, "LBL23-008-9BQ"},
           {5, "LBL23-009-RS2"}},
          {{3, "LBL23-010-1DN"},
           {5, "LBL23-011-6RN"},
           {8, "LBL23-012-SAE"},
           {6, "LBL23-013-LX2"},
           {1, "LBL23-014-EW2"}}}},
        // Data modules of the version 7 label above look like a finder, which groups with two
        // finders of the version 8 label below it; that label still reads.
        {"libqrencode, 2 px, 2 apart, a finder-like spot in a label",
         Encoder::Libqrencode,
         2,
         2,
         {{{1, "LBL23-000-6A0"},
           {7, "LBL23-001-5F4"},
           {3, "LBL23-002-QGS"},
           {4, "LBL23-003-CHX"},
           {5, "LBL23-004-DT3"}},
          {{5, "LBL23-005-UPF"},
           {1, "LBL23-006-LSR"},
           {4, "LBL23-007-LWN"},
           {7, "LBL23-008-XR0"},
           {8, "LBL23-009-69A"}},
          {{1, "LBL23-010-3QV"},
           {4, "LBL23-011-1EL"},
           {3, "LBL23-012-CBH"},
           {2, "LBL23-013-LYK"},
           {1, "LBL23-014-BCJ"}}}},
        {"libqrencode, 2 px, 2 apart, versions 1 to 8 again",
         Encoder::Libqrencode,
         2,
         2,
         {{{8, "LBL11-000-1VK"},
           {7, "LBL11-001-Y0W"},
           {2, "LBL11-002-XAW"},
           {6, "LBL11-003-1HN"},
           {1, "LBL11-004-USZ"}},
          {{2, "LBL11-005-10E"},
           {6, "LBL11-006-3TD"},
           {5, "LBL11-007-GDU"},
           {3, "LBL11-008-RT3"},
           {6, "LBL11-009-NZ3"}},
          {{1, "LBL11-010-1PF"},
           {1, "LBL11-011-24J"},
           {5, "LBL11-012-7DJ"},
           {3, "LBL11-013-62X"},
           {5, "LBL11-014-VSS"}}}},
        // One version throughout, one module apart: a label's top-left finder, its right
        // neighbour's and the one below it lie as the finders of a symbol 8 modules larger.
        {"zint, 3 px, 1 apart, version 2 throughout",
         Encoder::Zint,
         3,
         1,
         {Numbered("ROW1", {2, 2, 2, 2}), Numbered("ROW2", {2, 2, 2, 2}),
          Numbered("ROW3", {2, 2, 2, 2})}},
        {"zint, 2 px, 1 apart, versions 1 to 6",
         Encoder::Zint,
         2,
         1,
         {Numbered("SHIP-A", {1, 3, 5, 2, 6}), Numbered("SHIP-B", {4, 4, 1, 6, 2}),
          Numbered("SHIP-C", {3, 2, 5, 1, 4})}},
        {"zint, 4 px, 2 apart, versions 1 to 8",
         Encoder::Zint,
         4,
         2,
         {Numbered("BIN-A", {7, 2, 8, 1}), Numbered("BIN-B", {3, 8, 2, 6}),
          Numbered("BIN-C", {5, 1, 7, 4})}},
        {"zint, 5 px, 1 apart, versions 1 to 4",
         Encoder::Zint,
         5,
         1,
         {Numbered("PART-A", {1, 2, 3, 4}), Numbered("PART-B", {4, 3, 2, 1})}},
    };
    return sheets;
}

TEST(LabelSheetTest, EveryLabelReadsOnceWhereItWasDrawn) {
    for (const Sheet& sheet : Sheets()) {
        SCOPED_TRACE(sheet.Name);
        std::vector<Drawn> drawn;
        const std::vector<std::uint8_t> bmp = DrawSheet(sheet, drawn);
        ASSERT_FALSE(bmp.empty());
        RecordingMessageBox messages;
        ModuleAnalyzeImage decoder(messages, ReadOptions::Full());
        ASSERT_NO_THROW(decoder.AnalyzeBitmap(bmp));
        const std::vector<SymbolRead>& reads = decoder.Reading().Reads;
        std::vector<int> readBy(drawn.size(), 0);
        for (const SymbolRead& r : reads) {
            EXPECT_TRUE(r.Integrity.Intact) << r.DecodedText;
            EXPECT_FALSE(r.CutByEdge) << r.DecodedText;
            bool known = false;
            for (std::size_t k = 0; k < drawn.size(); ++k) {
                const Drawn& d = drawn[k];
                if (r.DecodedText != d.Text) continue;
                known = true;
                ++readBy[k];
                EXPECT_NEAR(r.Corners[0].X, d.Left, 1.0) << d.Text;
                EXPECT_NEAR(r.Corners[0].Y, d.Top, 1.0) << d.Text;
                EXPECT_NEAR(r.Corners[2].X, d.Left + d.Side, 1.0) << d.Text;
                EXPECT_NEAR(r.Corners[2].Y, d.Top + d.Side, 1.0) << d.Text;
            }
            EXPECT_TRUE(known) << "read a text no label holds: " << r.DecodedText;
        }
        for (std::size_t k = 0; k < drawn.size(); ++k)
            EXPECT_EQ(readBy[k], 1) << drawn[k].Text << " read " << readBy[k] << " times";
    }
}

TEST(LabelSheetTest, AGroupingThatTookALabelsFindersLeavesThemToTheLabel) {
    // A level H label with a finder-like logo over its centre, and a finder-like mark printed
    // above it, where the top-left and top-right finders of the label and the mark lie as the
    // finders of a symbol of the label's size. That grouping covers no other finder and ranks
    // before the label's own, which covers the logo; it reads as nothing, and the label's own
    // finders then read as the label.
    const testing::Symbol label = Encode("LOT 4711 / BIN 08", 3, 'H');
    const int n = label.Width;
    const auto finderLike = [](int c, int r) {
        const int d = std::max(std::abs(c - 3), std::abs(r - 3));
        return d != 2 && d <= 3;
    };
    constexpr int kPitch = 4;
    const int left = 8;
    const int top = 8 + n;
    Page page((n + 16) * kPitch, (2 * n + 16) * kPitch, kPaper);
    // The logo: a finder's 7 × 7 modules in a light frame, over the centre 9 × 9.
    const SymbolModules logo(n, n, [&](int c, int r) {
        const int c0 = (n - 9) / 2;
        if (c >= c0 && c < c0 + 9 && r >= c0 && r < c0 + 9) {
            return c > c0 && r > c0 && c < c0 + 8 && r < c0 + 8 &&
                   finderLike(c - c0 - 1, r - c0 - 1);
        }
        return label.IsDark(c, r);
    });
    Placement at;
    at.Pitch = kPitch;
    at.Left = left * kPitch;
    at.Top = top * kPitch;
    page.Draw(logo, at);
    Placement mark = at;
    mark.Top = (top - (n - 7)) * kPitch;
    page.Draw(SymbolModules(7, 7, finderLike), mark);

    ReadOptions options = ReadOptions::Full();
    options.Correct = true;
    RecordingMessageBox messages;
    ModuleAnalyzeImage decoder(messages, options);
    ASSERT_NO_THROW(decoder.AnalyzeBitmap(page.Bmp()));
    const std::vector<SymbolRead>& reads = decoder.Reading().Reads;
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].DecodedText, "LOT 4711 / BIN 08");
    EXPECT_NEAR(reads[0].Corners[0].X, left * kPitch, 1.0);
    EXPECT_NEAR(reads[0].Corners[0].Y, top * kPitch, 1.0);
    EXPECT_TRUE(decoder.Reading().Dropped.empty());
}

}  // namespace
}  // namespace velmira::decoder

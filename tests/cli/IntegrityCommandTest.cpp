// The integrity check and --correct as velmira-decode reports them, on libqrencode symbols
// with whole codewords changed and re-rendered.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImage>
#include <string>
#include <vector>

#include "decoder/DecodeContext.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/PlacementWalk.h"
#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::RunDecode;
using testing::ScratchDir;
using testing::Symbol;

struct Position {
    int X, Y;
};

// The modules of every codeword of the symbol, in placement order (ISO/IEC 18004, 7.7.3):
// the function patterns marked on the grid, then the walk over what is left.
std::vector<std::vector<Position>> CodewordModules(const Symbol& s) {
    decoder::DecodeContext c;
    c.SymbolSize = s.Width;
    c.ModuleMatrix.Reset(s.Width, s.Width);
    decoder::MarkFunctionPatterns(c, s.Version);
    std::vector<std::vector<Position>> codewords(1);
    decoder::PlacementWalk w{s.Width - 1, s.Width - 1, -1, 0, 0};
    while (w.Column >= 0) {
        if (c.ModuleMatrix(w.Column, w.Row) >= 0) {
            codewords.back().push_back({w.Column, w.Row});
            if (codewords.back().size() == 8) codewords.emplace_back();
        }
        decoder::Move(w, s.Width - 1);
    }
    codewords.pop_back();  // the remainder bits
    return codewords;
}

// Inverts every module of the codewords at these placement indexes: each becomes another.
Symbol Damaged(Symbol s, const std::vector<int>& placementIndexes) {
    const auto modules = CodewordModules(s);
    for (const int k : placementIndexes) {
        for (const Position p : modules[static_cast<std::size_t>(k)])
            s.Dark[static_cast<std::size_t>(p.Y * s.Width + p.X)] ^= 1;
    }
    return s;
}

Symbol Flipped(Symbol s, const std::vector<Position>& modules) {
    for (const Position p : modules)
        s.Dark[static_cast<std::size_t>(p.Y * s.Width + p.X)] ^= 1;
    return s;
}

// Placement index of codeword `i` of block `b` when `blocks` blocks of `data` codewords each
// (ISO/IEC 18004, 7.6: equal blocks, so the interleaving is regular) and `total` codewords.
int DataIndex(int b, int i, int blocks) {
    return i * blocks + b;
}
int EcIndex(int b, int j, int blocks, int dataTotal) {
    return dataTotal + j * blocks + b;
}

json Read(const ScratchDir& dir, const Symbol& s, const std::string& name, bool correct) {
    const std::string path = dir.Write(name, testing::RenderSymbolBmp(s, 3, 2));
    std::vector<std::string> args{"--json"};
    if (correct) args.push_back("--correct");
    args.push_back(path);
    return json::parse(RunDecode(args).Out);
}

TEST(IntegrityCommandTest, DamageAtKnownCodewords) {
    // Version 6-Q: 4 blocks of 19 data and 24 error correction codewords, so floor(24 / 2)
    // = 12 corrections a block (ISO/IEC 18004 Table 9), 76 data codewords in all.
    const std::string text =
        "Velmira checks every read against the symbol's own Reed-Solomon codes";
    const Symbol clean = testing::EncodeString(text, 6, 'Q').value();
    // Version 7-M for the version information: 4 blocks of 31 and 18 ec codewords.
    const std::string text7 =
        "Version information lives beside two finder patterns from version 7 on, "
        "in two copies, each an (18, 6) BCH codeword.";
    const Symbol clean7 = testing::EncodeString(text7, 7, 'M').value();
    constexpr int kBlocks = 4, kData = 76;
    const int n = clean.Width;

    std::vector<int> twelve, thirteen;
    for (int j = 0; j < 12; ++j)
        twelve.push_back(EcIndex(2, j * 2, kBlocks, kData));
    thirteen = twelve;
    thirteen.push_back(DataIndex(2, 5, kBlocks));

    struct Row {
        const char* Name;
        Symbol Picture;
        const std::string& Text;
        bool Intact;
        json DamagedCodewords;
        bool Correctable;
        bool PlainReadsText;  // the read without --correct gives the text itself
    };
    const Row rows[] = {
        {"none", clean, text, true, 0, true, true},
        {"one data codeword", Damaged(clean, {DataIndex(1, 4, kBlocks)}), text, false, 1, true,
         false},
        {"one error correction codeword", Damaged(clean, {EcIndex(3, 7, kBlocks, kData)}), text,
         false, 1, true, true},
        {"12 codewords in one block", Damaged(clean, twelve), text, false, 12, true, true},
        {"13 codewords in one block", Damaged(clean, thirteen), text, false, nullptr, false, false},
        // Three modules of the copy beside the top-right and bottom-left finders.
        {"only the second format copy", Flipped(clean, {{8, n - 1}, {8, n - 3}, {n - 2, 8}}), text,
         true, 0, true, true},
        {"the top-right version information",
         Flipped(clean7, {{clean7.Width - 11, 0}, {clean7.Width - 9, 4}}), text7, true, 0, true,
         true},
    };
    const ScratchDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const json plain = Read(dir, row.Picture, "plain.bmp", false);
        const json& integrity = plain["integrity"];
        ASSERT_TRUE(integrity.is_object()) << plain;
        EXPECT_EQ(integrity["intact"], row.Intact);
        EXPECT_EQ(integrity["damagedCodewords"], row.DamagedCodewords);
        EXPECT_EQ(integrity["correctable"], row.Correctable);
        EXPECT_EQ(plain["text"] == json(row.Text), row.PlainReadsText) << plain["text"];

        const json corrected = Read(dir, row.Picture, "corrected.bmp", true);
        if (row.Correctable) {
            EXPECT_EQ(corrected["status"], "decoded") << corrected;
            EXPECT_EQ(corrected["text"], row.Text);
            EXPECT_EQ(corrected["integrity"]["corrected"], row.DamagedCodewords);
        } else {
            EXPECT_EQ(corrected["status"], "error");
            EXPECT_EQ(corrected["error"]["kind"], "damaged");
            EXPECT_NE(corrected["error"]["detail"].get<std::string>().find("block 3"),
                      std::string::npos)
                << corrected["error"];
        }
    }
    const json second = Read(dir, rows[5].Picture, "second.bmp", false)["integrity"]["format"];
    EXPECT_EQ(second["firstValid"], true);
    EXPECT_EQ(second["secondValid"], false);
    EXPECT_EQ(second["agree"], false);
    const json version = Read(dir, rows[6].Picture, "v7.bmp", false)["integrity"]["versionInfo"];
    EXPECT_EQ(version["firstValid"], false);
    EXPECT_EQ(version["secondValid"], true);
}

// A first format copy two bits off: read as it stands it names another level or mask; with
// --correct the second copy is taken.
TEST(IntegrityCommandTest, CorrectTakesTheNearerFormatCopy) {
    const std::string text = "format information has two copies";
    const Symbol clean = testing::EncodeString(text, 3, 'L').value();
    const Symbol damaged = Flipped(clean, {{0, 8}, {2, 8}});
    const ScratchDir dir;
    const json plain = Read(dir, damaged, "plain.bmp", false);
    EXPECT_NE(plain["text"], json(text));
    EXPECT_EQ(plain["integrity"].is_object() ? plain["integrity"]["intact"] : json(false), false);
    const json corrected = Read(dir, damaged, "corrected.bmp", true);
    EXPECT_EQ(corrected["text"], text) << corrected;
    EXPECT_EQ(corrected["ecLevel"], "L");
}

TEST(IntegrityCommandTest, PlainWarningsStrictExitAndAnnotatedPictures) {
    const std::string text = "annotated, version 2";
    const Symbol clean = testing::EncodeString(text, 2, 'M').value();
    const ScratchDir dir;
    const std::string cleanPath = dir.Write("clean.bmp", testing::RenderSymbolBmp(clean, 3, 2));
    // One data codeword of the single block changed.
    const std::string damagedPath =
        dir.Write("damaged.bmp", testing::RenderSymbolBmp(Damaged(clean, {3}), 3, 2));

    const auto run = RunDecode({cleanPath, damagedPath});
    EXPECT_EQ(run.Exit, 0);
    EXPECT_EQ(run.Err, damagedPath +
                           ": warning: 1 of 44 codewords damaged (correctable); the "
                           "text may be wrong; --correct reads it corrected\n");
    EXPECT_EQ(RunDecode({"--strict", cleanPath}).Exit, 0);
    EXPECT_EQ(RunDecode({"--strict", cleanPath, damagedPath}).Exit, 1);

    // The annotated picture of a clean symbol is a clean symbol at 8 pixels a module. An
    // absolute path outside the current directory is mirrored without its leading '/'.
    const std::string out = dir.Path() + "/annotated/nested";
    ASSERT_EQ(RunDecode({"--annotate", out, cleanPath, damagedPath}).Exit, 0);
    const auto back = RunDecode({"--json", out + cleanPath + ".annotated.png"});
    EXPECT_EQ(back.Exit, 0);
    EXPECT_EQ(json::parse(back.Out)["text"], text);
    // The damaged symbol's picture reads back as the symbol did: its tints keep every module
    // on its side of the threshold, the red of a codeword in error too.
    const std::string damagedAnnotation = out + damagedPath + ".annotated.png";
    const json damagedRead = json::parse(RunDecode({"--json", damagedPath}).Out);
    const json damagedBack = json::parse(RunDecode({"--json", damagedAnnotation}).Out);
    EXPECT_EQ(damagedBack["text"], damagedRead["text"]);
    ASSERT_TRUE(damagedRead["integrity"].is_object()) << damagedRead;
    EXPECT_EQ(damagedRead["integrity"]["damagedCodewords"], 1);
    EXPECT_EQ(damagedBack["integrity"], damagedRead["integrity"]);
    const QImage annotated(QString::fromStdString(damagedAnnotation));
    ASSERT_FALSE(annotated.isNull());
    // The changed codeword is the fourth in placement order; its first module is filled red.
    const auto modules = CodewordModules(clean);
    const Position p = modules[3][0];
    const QRgb centre = annotated.pixel((p.X + 4) * 8 + 4, (p.Y + 4) * 8 + 4);
    EXPECT_GT(qRed(centre), 150) << std::hex << centre;
    EXPECT_LT(qGreen(centre), qRed(centre) - 80);

    EXPECT_EQ(RunDecode({"--annotate"}).Exit, 2);
}

}  // namespace
}  // namespace velmira::cli

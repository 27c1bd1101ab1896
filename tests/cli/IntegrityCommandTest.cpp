// The integrity check and --correct as velmira-decode reports them, on libqrencode symbols
// with whole codewords changed and re-rendered.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImage>
#include <bitset>
#include <string>
#include <vector>

#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/ModuleMap.h"
#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::Lines;
using testing::RunDecode;
using testing::ScratchDir;
using testing::Symbol;

struct Position {
    int X, Y;
};

// The modules of every codeword of the symbol, in placement order, off the decoder's map of
// its version (ISO/IEC 18004, 7.7.3); the remainder bits left out.
std::vector<std::vector<Position>> CodewordModules(const Symbol& s) {
    const decoder::ModuleMap map =
        decoder::ModuleMap::Build(s.Version, std::string(1, s.FormatLevel));
    const auto cells = map.DataCells();
    std::vector<std::vector<Position>> codewords;
    for (std::size_t b = 0; b + 8 <= cells.size(); b += 8) {
        codewords.emplace_back();
        for (std::size_t k = b; k < b + 8; ++k)
            codewords.back().push_back(
                {static_cast<int>(cells[k]) % s.Width, static_cast<int>(cells[k]) / s.Width});
    }
    return codewords;
}

Symbol Flipped(Symbol s, const std::vector<Position>& modules) {
    for (const Position p : modules)
        s.Dark[static_cast<std::size_t>(p.Y * s.Width + p.X)] ^= 1;
    return s;
}

// The format information modules in reading order, bit 14 first (ISO/IEC 18004 Figure 25),
// as the decoder places them: beside the top-left finder, and the second copy.
std::vector<Position> FirstFormatCopy() {
    std::vector<Position> copy;
    for (const auto& [column, row] : decoder::kFormatPositions)
        copy.push_back({column, row});
    return copy;
}
std::vector<Position> SecondFormatCopy(int n) {
    std::vector<Position> copy;
    for (int k = 0; k < 15; ++k) {
        const decoder::FormatPosition p = decoder::SecondFormatPosition(k, n);
        copy.push_back({p.Column, p.Row});
    }
    return copy;
}

// The bits of a format copy as libqrencode drew them, bit 14 first.
std::string FormatBits(const Symbol& s, const std::vector<Position>& copy) {
    std::string bits;
    for (const Position p : copy)
        bits += s.IsDark(p.X, p.Y) ? '1' : '0';
    return bits;
}

Symbol WithFormatBits(Symbol s, const std::vector<Position>& copy, const std::string& bits) {
    for (std::size_t k = 0; k < copy.size(); ++k)
        s.Dark[static_cast<std::size_t>(copy[k].Y * s.Width + copy[k].X)] = bits[k] == '1' ? 1 : 0;
    return s;
}

// The modules of a copy at these reading-order indexes (0 is bit 14).
std::vector<Position> CopyModules(const std::vector<Position>& copy,
                                  const std::vector<int>& indexes) {
    std::vector<Position> modules;
    for (const int k : indexes)
        modules.push_back(copy[static_cast<std::size_t>(k)]);
    return modules;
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
    const std::string path = dir.Write(name, testing::DrawSymbol(s, testing::Framed(3, 2)));
    std::vector<std::string> args{"--json"};
    args.push_back(correct ? "--correct" : "--no-correct");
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
        bool AsSampledReadsText;  // the codewords as sampled decode to the text itself
        json Format = nullptr;    // the whole format object, where the row pins it
    };
    const std::string firstBits = FormatBits(clean, FirstFormatCopy());
    const std::string secondBits = FormatBits(clean, SecondFormatCopy(n));
    const json intactFormat = {{"first", firstBits},
                               {"second", secondBits},
                               {"firstValid", true},
                               {"secondValid", true},
                               {"agree", true}};
    // The last check bit of the first copy, beside the top edge.
    std::string checkBitOff = firstBits;
    checkBitOff[14] = checkBitOff[14] == '1' ? '0' : '1';
    const json checkBitFormat = {{"first", checkBitOff},
                                 {"second", secondBits},
                                 {"firstValid", false},
                                 {"secondValid", true},
                                 {"agree", false}};
    const Row rows[] = {
        {"none", clean, text, true, 0, true, true, intactFormat},
        {"one data codeword", testing::WithCodewordsInverted(clean, {DataIndex(1, 4, kBlocks)}),
         text, false, 1, true, false},
        {"one error correction codeword",
         testing::WithCodewordsInverted(clean, {EcIndex(3, 7, kBlocks, kData)}), text, false, 1,
         true, true},
        {"12 codewords in one block", testing::WithCodewordsInverted(clean, twelve), text, false,
         12, true, true},
        {"13 codewords in one block", testing::WithCodewordsInverted(clean, thirteen), text, false,
         nullptr, false, false},
        {"one check bit of the first format copy", Flipped(clean, {{8, 0}}), text, false, 0, true,
         true, checkBitFormat},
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
        // With --no-correct a read is verified all the same: only an intact one has a text;
        // the others keep the codewords' text as sampled apart.
        if (row.Intact) {
            EXPECT_EQ(plain["text"], row.Text);
            EXPECT_EQ(plain["verification"], "intact");
            EXPECT_EQ(plain["unverifiedText"], nullptr);
        } else {
            EXPECT_EQ(plain["text"], nullptr);
            EXPECT_EQ(plain["status"], "error");
            EXPECT_EQ(plain["verification"], "damaged") << plain;
            EXPECT_EQ(plain["unverifiedText"] == json(row.Text), row.AsSampledReadsText)
                << plain["unverifiedText"];
        }
        if (!row.Format.is_null()) {
            EXPECT_EQ(integrity["format"], row.Format);
        }

        const json corrected = Read(dir, row.Picture, "corrected.bmp", true);
        if (row.Correctable) {
            EXPECT_EQ(corrected["status"], "decoded") << corrected;
            EXPECT_EQ(corrected["text"], row.Text);
            EXPECT_EQ(corrected["integrity"]["corrected"], row.DamagedCodewords);
            EXPECT_EQ(corrected["verification"], row.Intact ? "intact" : "corrected");
            EXPECT_EQ(corrected["unverifiedText"], nullptr);
        } else {
            EXPECT_EQ(corrected["status"], "error");
            EXPECT_EQ(corrected["error"]["kind"], "damaged");
            EXPECT_NE(corrected["error"]["detail"].get<std::string>().find("block 3"),
                      std::string::npos)
                << corrected["error"];
        }
    }
    const json second = Read(dir, rows[6].Picture, "second.bmp", false)["integrity"]["format"];
    EXPECT_EQ(second["firstValid"], true);
    EXPECT_EQ(second["secondValid"], false);
    EXPECT_EQ(second["agree"], false);
    const json version = Read(dir, rows[7].Picture, "v7.bmp", false)["integrity"]["versionInfo"];
    EXPECT_EQ(version["firstValid"], false);
    EXPECT_EQ(version["secondValid"], true);
}

// Format copies at odds: read as it stands the first names another level or mask; --correct
// takes the copy nearer a codeword, the first on a tie.
TEST(IntegrityCommandTest, CorrectTakesTheNearerFormatCopy) {
    // libqrencode draws this text as 3-L with mask 6: 110110001000001 (Table C.1). M mask 0,
    // 101010000010010, differs from it in bits 13, 12, 11, 6, 4, 1 and 0; L mask 0,
    // 111011111000100, in bits 12, 11, 9, 8, 7, 2 and 0.
    const std::string text = "format information has two copies";
    const Symbol clean = testing::EncodeString(text, 3, 'L').value();
    ASSERT_EQ(clean.FormatLevel, 'L');
    ASSERT_EQ(clean.FormatMask, 6);
    const std::vector<Position> first = FirstFormatCopy();
    const std::vector<Position> second = SecondFormatCopy(clean.Width);
    ASSERT_EQ(FormatBits(clean, first), "110110001000001");
    // L mask 0 with its bit 7 inverted: one bit from L mask 0, as far as the first copy below.
    const Symbol tie =
        WithFormatBits(Flipped(clean, CopyModules(first, {14})), second, "111011101000100");
    struct Row {
        const char* Name;
        Symbol Picture;
        bool PlainReadsText;
    };
    const Row rows[] = {
        {"two modules of the first copy", Flipped(clean, CopyModules(first, {0, 2})), false},
        // Four of the bits in which M mask 0 differs: the first copy lies 3 bits from M mask 0
        // and 4 from its own codeword, the second copy on its own.
        {"four modules of the first copy", Flipped(clean, CopyModules(first, {1, 2, 3, 8})), false},
        {"one bit off in each copy", tie, true},
    };
    const ScratchDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const json plain = Read(dir, row.Picture, "plain.bmp", false);
        EXPECT_EQ(plain["text"], nullptr);
        EXPECT_EQ(plain["unverifiedText"] == json(text), row.PlainReadsText)
            << plain["unverifiedText"];
        ASSERT_TRUE(plain["integrity"].is_object()) << plain;
        EXPECT_EQ(plain["integrity"]["intact"], false);
        EXPECT_EQ(plain["integrity"]["format"]["firstValid"], false);
        const json corrected = Read(dir, row.Picture, "corrected.bmp", true);
        EXPECT_EQ(corrected["status"], "decoded") << corrected;
        EXPECT_EQ(corrected["text"], text);
        EXPECT_EQ(corrected["ecLevel"], "L");
        EXPECT_EQ(corrected["maskPattern"], 6);
    }
}

// A first format copy misread in its level and mask bits, the second intact: the blocks are
// checked under the second copy's format, which is what --correct reads.
TEST(IntegrityCommandTest, AMisreadFirstFormatCopyIsReportedAsReadableWithCorrect) {
    // 1-L mask 7 (110100101110110); bits 14, 13, 12 and 10 inverted make the first copy read
    // as H mask 2.
    const std::string text = "Velmira";
    const Symbol clean = testing::EncodeString(text, 1, 'L').value();
    ASSERT_EQ(FormatBits(clean, FirstFormatCopy()), "110100101110110");
    const Symbol misread = Flipped(clean, CopyModules(FirstFormatCopy(), {0, 1, 2, 4}));
    struct Row {
        const char* Name;
        Symbol Picture;
        const char* Warning;           // without --correct
        const char* CorrectedWarning;  // with it
        int DamagedCodewords;
    };
    const Row rows[] = {
        {"format information only", misread,
         "the format information is damaged; the text may be wrong; --correct reads it",
         "the format information is damaged and corrected", 0},
        {"and one data codeword", testing::WithCodewordsInverted(misread, {3}),
         "the format information and 1 of 26 codewords damaged (correctable); the text may be "
         "wrong; --correct reads it corrected",
         "the format information and 1 of 26 codewords damaged and corrected", 1},
    };
    const ScratchDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        const std::string path =
            dir.Write("misread.bmp", testing::DrawSymbol(row.Picture, testing::Framed(3, 2)));
        // As designed, the read is the first copy's, printed with its warning.
        const auto plain = RunDecode({"--classic", path});
        EXPECT_NE(plain.Err.find("velmira-decode: " + path + ": warning: " + row.Warning + "\n"),
                  std::string::npos)
            << plain.Err;
        EXPECT_EQ(plain.Exit, 1) << "a read that is not intact is no success";
        EXPECT_EQ(plain.Err.find("beyond correction"), std::string::npos) << plain.Err;
        EXPECT_NE(plain.Out, text + "\n") << "the read itself is the first copy's";
        // The full profile without correction verifies it, and prints nothing of it.
        // The full profile without correction reads the codewords under the first copy's
        // level and mask, where they do not decode: an error, with no text of either kind.
        const json uncorrectedLine = json::parse(RunDecode({"--json", "--no-correct", path}).Out);
        EXPECT_EQ(uncorrectedLine["status"], "error") << uncorrectedLine;
        EXPECT_EQ(uncorrectedLine["text"], nullptr);
        EXPECT_EQ(uncorrectedLine["unverifiedText"], nullptr);
        const auto uncorrected = RunDecode({"--no-correct", path});
        EXPECT_EQ(uncorrected.Exit, 1);
        EXPECT_EQ(uncorrected.Out, "");
        EXPECT_TRUE(uncorrected.Err.ends_with(
            "velmira-decode: " + path +
            ": a QR Code symbol was found but it is damaged; --correct may read it\n"))
            << uncorrected.Err;

        const auto explained = RunDecode({"--classic", "--explain", path});
        EXPECT_EQ(explained.Out.find("beyond correction"), std::string::npos) << explained.Out;
        EXPECT_NE(explained.Out.find("--correct reads it as level L, mask 7"), std::string::npos)
            << explained.Out;

        const json integrity = json::parse(RunDecode({"--json", path}).Out)["integrity"];
        EXPECT_EQ(integrity["intact"], false);
        EXPECT_EQ(integrity["damagedCodewords"], row.DamagedCodewords);
        EXPECT_EQ(integrity["correctable"], true);
        EXPECT_EQ(integrity["format"]["firstValid"], false);
        EXPECT_EQ(integrity["format"]["secondValid"], true);

        // Corrected, the read is right, and the symbol as sampled still not intact: the
        // warning says so, and the text printed is the symbol's own.
        for (const auto& args :
             {std::vector<std::string>{"--correct", path}, std::vector<std::string>{path}}) {
            const auto corrected = RunDecode(args);
            EXPECT_EQ(corrected.Exit, 0);
            EXPECT_EQ(corrected.Out, text + "\n");
            EXPECT_EQ(corrected.Err,
                      "velmira-decode: " + path + ": warning: " + row.CorrectedWarning + "\n");
        }
        const auto correctedExplained = RunDecode({"--correct", "--explain", path});
        EXPECT_NE(correctedExplained.Out.find("  version 1, level L, mask 7\n"), std::string::npos)
            << correctedExplained.Out;
        EXPECT_NE(correctedExplained.Out.find("corrected to level L, mask 7"), std::string::npos)
            << correctedExplained.Out;
    }
    // Four data codewords more than 1-L corrects (ISO/IEC 18004 Table 9: 2 with p = 3): beyond
    // correction under the format --correct reads as well.
    const std::string beyond = dir.Write(
        "beyond.bmp", testing::DrawSymbol(testing::WithCodewordsInverted(misread, {0, 1, 2, 3}),
                                          testing::Framed(3, 2)));
    EXPECT_NE(RunDecode({"--classic", beyond})
                  .Err.find("velmira-decode: " + beyond +
                            ": warning: the format information is damaged, and the "
                            "symbol is damaged beyond correction\n"),
              std::string::npos);
    const json corrected = json::parse(RunDecode({"--json", "--correct", beyond}).Out);
    EXPECT_EQ(corrected["error"]["kind"], "damaged") << corrected;
}

// Both format copies beyond correction, their data bits the symbol's own level and mask: the
// designed reader reads the first copy as it stands and decodes the text; the full profile,
// whichever locator finds the symbol, trusts neither copy and finds it damaged beyond
// correction, as --correct does.
TEST(IntegrityCommandTest, FormatInformationBeyondCorrectionIsADamagedSymbolInTheFullProfile) {
    const std::string text = "both copies of its format information beyond correction";
    const Symbol clean = testing::EncodeString(text, 21, 'L').value();
    const std::string beyond =
        std::bitset<15>(testing::FormatWordBeyondCorrection(clean)).to_string();
    const Symbol damaged = WithFormatBits(WithFormatBits(clean, FirstFormatCopy(), beyond),
                                          SecondFormatCopy(clean.Width), beyond);
    const ScratchDir dir;
    const std::string path =
        dir.Write("format.bmp", testing::DrawSymbol(damaged, testing::Framed(3, 4)));
    const std::string found = "a QR Code symbol was found but it is damaged beyond correction";
    const std::vector<std::vector<std::string>> fullReads = {{},
                                                             {"--locate", "exact"},
                                                             {"--locate", "exact", "--scaled"},
                                                             {"--correct"},
                                                             {"--no-correct"}};
    for (const std::vector<std::string>& chosen : fullReads) {
        SCOPED_TRACE(::testing::PrintToString(chosen));
        const auto with = [&](std::vector<std::string> args) {
            args.insert(args.end(), chosen.begin(), chosen.end());
            args.push_back(path);
            return args;
        };
        const auto plain = RunDecode(with({}));
        EXPECT_EQ(plain.Exit, 1);
        EXPECT_EQ(plain.Out, "");
        EXPECT_EQ(plain.Err, "velmira-decode: " + path + ": " + found + "\n");
        const json line = json::parse(RunDecode(with({"--json"})).Out);
        EXPECT_EQ(line["status"], "error");
        EXPECT_EQ(line["text"], nullptr);
        EXPECT_EQ(line["error"]["kind"], "damaged");
        EXPECT_EQ(line["error"]["message"], found);
        EXPECT_EQ(line["symbols"], json::array());
    }
    const auto classic = RunDecode({"--classic", "--json", path});
    EXPECT_EQ(classic.Exit, 1);
    const json line = json::parse(classic.Out);
    EXPECT_EQ(line["status"], "decoded");
    EXPECT_EQ(line["text"], text);
    EXPECT_EQ(line["version"], 21);
    EXPECT_EQ(line["ecLevel"], "L");
    EXPECT_EQ(line["integrity"]["intact"], false);
    EXPECT_EQ(line["integrity"]["format"]["firstValid"], false);
    EXPECT_EQ(line["integrity"]["format"]["secondValid"], false);
}

// A level H symbol with a logo over its centre reads by default, corrected, and says so with
// the codewords the logo covers; without correction it is damaged and prints nothing.
TEST(IntegrityCommandTest, ALogoOverALevelHSymbolReadsCorrectedByDefault) {
    const std::string text = "https://example.org/velmira/logo";
    const Symbol clean = testing::EncodeString(text, 5, 'H').value();
    const Symbol logo = testing::WithLogo(clean, 9);
    const int covered = testing::CodewordsChanged(clean, logo);
    ASSERT_GT(covered, 4);
    const ScratchDir dir;
    const std::string path =
        dir.Write("logo.bmp", testing::DrawSymbol(logo, testing::Framed(3, 2)));

    const json line = json::parse(RunDecode({"--json", path}).Out);
    EXPECT_EQ(line["status"], "decoded") << line;
    EXPECT_EQ(line["text"], text);
    EXPECT_EQ(line["verification"], "corrected");
    EXPECT_EQ(line["unverifiedText"], nullptr);
    EXPECT_EQ(line["integrity"]["corrected"], covered);
    EXPECT_EQ(line["integrity"]["damagedCodewords"], covered);
    ASSERT_EQ(line["symbols"].size(), 1u);
    EXPECT_EQ(line["symbols"][0]["verification"], "corrected");

    // Version 5-H: 134 codewords (ISO/IEC 18004 Table 9).
    const auto plain = RunDecode({path});
    EXPECT_EQ(plain.Exit, 0);
    EXPECT_EQ(plain.Out, text + "\n");
    EXPECT_EQ(plain.Err, "velmira-decode: " + path + ": warning: " + std::to_string(covered) +
                             " of 134 codewords damaged and corrected\n");

    const auto uncorrected = RunDecode({"--no-correct", path});
    EXPECT_EQ(uncorrected.Exit, 1);
    EXPECT_EQ(uncorrected.Out, "");
    const json unverified = json::parse(RunDecode({"--json", "--no-correct", path}).Out);
    EXPECT_EQ(unverified["text"], nullptr);
    EXPECT_EQ(unverified["error"]["kind"], "damaged") << unverified;
    EXPECT_EQ(unverified["integrity"]["damagedCodewords"], covered);
}

TEST(IntegrityCommandTest, PlainWarningsStrictExitAndAnnotatedPictures) {
    const std::string text = "annotated, version 2";
    const Symbol clean = testing::EncodeString(text, 2, 'M').value();
    const ScratchDir dir;
    const std::string cleanPath =
        dir.Write("clean.bmp", testing::DrawSymbol(clean, testing::Framed(3, 2)));
    // One data codeword of the single block changed.
    const std::string damagedPath = dir.Write(
        "damaged.bmp",
        testing::DrawSymbol(testing::WithCodewordsInverted(clean, {3}), testing::Framed(3, 2)));

    // As designed, the damaged symbol's text is printed with a warning, and the status tells
    // of it.
    const auto run = RunDecode({"--classic", cleanPath, damagedPath});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "velmira-decode: " + damagedPath +
                           ": warning: 1 of 44 codewords damaged (correctable); the "
                           "text may be wrong; --correct reads it corrected\n");
    EXPECT_EQ(Lines(run.Out).size(), 2u);
    EXPECT_EQ(RunDecode({cleanPath}).Exit, 0);
    EXPECT_EQ(RunDecode({"--strict", cleanPath}).Exit, 0);
    EXPECT_EQ(RunDecode({"--strict", "--classic", cleanPath, damagedPath}).Exit, 1);
    // Without correction the full profile prints only the verified text.
    const auto unverified = RunDecode({"--no-correct", cleanPath, damagedPath});
    EXPECT_EQ(unverified.Exit, 1);
    EXPECT_EQ(unverified.Out, text + "\n");
    EXPECT_EQ(unverified.Err,
              "velmira-decode: " + damagedPath +
                  ": a QR Code symbol was found but it is damaged; --correct may read it\n");
    // Its text as sampled is in the JSON under its own key alone; the raw and explained
    // reports print none of it either.
    const json kept = json::parse(RunDecode({"--json", "--no-correct", damagedPath}).Out);
    EXPECT_EQ(kept["text"], nullptr);
    EXPECT_EQ(kept["verification"], "damaged");
    EXPECT_EQ(kept["segments"], json::array());
    ASSERT_TRUE(kept["unverifiedText"].is_string()) << kept;
    const std::string asSampled = kept["unverifiedText"].get<std::string>();
    EXPECT_NE(asSampled, text);
    EXPECT_FALSE(asSampled.empty());
    const auto raw = RunDecode({"--raw", "--no-correct", damagedPath});
    EXPECT_EQ(raw.Exit, 1);
    EXPECT_EQ(raw.Out, "");
    const auto explained = RunDecode({"--explain", "--no-correct", damagedPath});
    EXPECT_EQ(explained.Exit, 1);
    EXPECT_EQ(explained.Out.find(asSampled), std::string::npos) << explained.Out;
    // Mended by --correct, the text printed is the symbol's: a success, warned of all the same.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--correct", cleanPath, damagedPath},
          std::vector<std::string>{cleanPath, damagedPath},
          std::vector<std::string>{"--no-correct", "--correct", damagedPath},
          std::vector<std::string>{"--correct", "--strict", damagedPath},
          std::vector<std::string>{"--correct", "--classic", damagedPath}}) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const auto mended = RunDecode(args);
        EXPECT_EQ(mended.Exit, 0) << mended.Err;
        EXPECT_EQ(Lines(mended.Out).back(), text);
        EXPECT_EQ(mended.Err, "velmira-decode: " + damagedPath +
                                  ": warning: 1 of 44 codewords damaged and "
                                  "corrected\n");
    }
    // Beyond correction, --correct prints nothing of the symbol and the status tells of it.
    const std::string beyondPath = dir.Write(
        "beyond.bmp",
        testing::DrawSymbol(testing::WithCodewordsInverted(clean, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}),
                            testing::Framed(3, 2)));
    const auto beyond = RunDecode({"--correct", cleanPath, beyondPath});
    EXPECT_EQ(beyond.Exit, 1);
    EXPECT_EQ(beyond.Out, text + "\n");
    // -q keeps the warning off standard error, and the status still tells of it.
    const auto quiet = RunDecode({"-q", "--classic", cleanPath, damagedPath});
    EXPECT_EQ(quiet.Exit, 1);
    EXPECT_EQ(quiet.Err, "");
    EXPECT_EQ(quiet.Out, run.Out);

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

#include "decoder/decode/IntegrityCheck.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/decoder/DecoderTestSupport.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

using testing::kFirstFormatCopy;

char LevelOfIndicator(int indicator) {
    return "MLHQ"[indicator];  // indicators 00, 01, 10, 11
}

int IndicatorOf(char level) {
    return level == 'L' ? 1 : level == 'M' ? 0 : level == 'Q' ? 3 : 2;
}

struct Damage {
    std::vector<int> FirstCopyBits;           // reading-order indexes of the first copy, 0 = bit 14
    std::vector<std::array<int, 2>> Modules;  // (column, row) of other modules inverted
};

testing::Symbol Damaged(testing::Symbol s, const Damage& damage) {
    const auto invert = [&](int col, int row) {
        s.Dark[static_cast<std::size_t>(row * s.Width + col)] ^= 1;
    };
    for (const int k : damage.FirstCopyBits)
        invert(kFirstFormatCopy[static_cast<std::size_t>(k)][0],
               kFirstFormatCopy[static_cast<std::size_t>(k)][1]);
    for (const auto& [col, row] : damage.Modules)
        invert(col, row);
    return s;
}

// The level and mask the first copy reads as: the symbol's own with the inverted data bits
// (indexes 0 to 4: level indicator, then mask reference) inverted.
std::pair<std::string, int> FirstCopyAsRead(const testing::Symbol& s, const Damage& damage) {
    int data = IndicatorOf(s.FormatLevel) << 3 | s.FormatMask;
    for (const int k : damage.FirstCopyBits) {
        if (k < 5) data ^= 1 << (4 - k);
    }
    return {std::string(1, LevelOfIndicator(data >> 3)), data & 7};
}

struct Read {
    std::optional<std::int16_t> Result;
    std::string Text;
    std::string Level;
    int Mask = -1;
    IntegrityReport Integrity;
};

Read ReadSymbol(const testing::Symbol& s, bool correct) {
    RecordingMessageBox messages;
    ReadOptions options;
    options.Correct = correct;
    ModuleAnalyzeImage decoder(messages, options);
    Read read;
    try {
        read.Result = decoder.AnalyzeBitmap(testing::DrawSymbol(s, testing::Framed(3, 2)));
    } catch (const DecodeError&) {
        // A misread format often ends the read in the segment decoder; the check ran before.
    }
    const DecodeContext& c = decoder.Context();
    read.Text = c.DecodedText;
    read.Level = c.EcLevel;
    read.Mask = c.MaskPattern.Value();
    read.Integrity = c.Integrity;
    return read;
}

TEST(IntegrityCheckTest, AMisreadFirstFormatCopyChecksTheBlocksUnderTheCorrectedFormat) {
    // 1-L: one block, 19 data and 7 error correction codewords; read as H it would be 9 and
    // 17 (ISO/IEC 18004 Table 9). 5-Q: two blocks of 15 and two of 16; as L, one of 108.
    const std::string text1 = "Velmira";
    const testing::Symbol v1 = testing::EncodeString(text1, 1, 'L').value();
    const std::string text5 = "Five-Q holds four blocks in two groups, 15 and 16 long.";
    const testing::Symbol v5 = testing::EncodeString(text5, 5, 'Q').value();
    // The bottom-right module is the first bit of the first data codeword.
    const std::array<int, 2> firstCodeword{v1.Width - 1, v1.Width - 1};
    struct Case {
        const char* Name;
        const testing::Symbol& Symbol;
        const std::string& Text;
        Damage Inverted;
        bool FormatCorrectable;  // the first copy reads as another level or mask
        int DamagedCodewords;    // under the symbol's own format
    };
    const Case cases[] = {
        {"level and mask bits", v1, text1, {{0, 1, 2, 4}, {}}, true, 0},
        {"mask bits and a check bit", v1, text1, {{2, 3, 4, 14}, {}}, true, 0},
        {"level and mask bits and a data codeword",
         v1,
         text1,
         {{0, 1, 2, 4}, {firstCodeword}},
         true,
         1},
        {"level bits of a symbol of four blocks", v5, text5, {{0, 3, 6, 9}, {}}, true, 0},
        {"a check bit only", v1, text1, {{14}, {}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const testing::Symbol damaged = Damaged(c.Symbol, c.Inverted);
        const auto [readLevel, readMask] = FirstCopyAsRead(c.Symbol, c.Inverted);
        ASSERT_EQ(c.FormatCorrectable, readLevel != std::string(1, c.Symbol.FormatLevel) ||
                                           readMask != c.Symbol.FormatMask);

        const Read plain = ReadSymbol(damaged, false);
        const IntegrityReport& r = plain.Integrity;
        ASSERT_TRUE(r.Checked);
        // The read itself keeps the first copy's level and mask.
        EXPECT_EQ(plain.Level, readLevel);
        EXPECT_EQ(plain.Mask, readMask);
        EXPECT_FALSE(r.Intact);
        EXPECT_FALSE(r.Format.FirstValid);
        EXPECT_TRUE(r.Format.SecondValid);
        EXPECT_EQ(r.FormatCorrectable, c.FormatCorrectable);
        EXPECT_FALSE(r.FormatCorrected);
        EXPECT_EQ(r.CheckedLevel, std::string(1, c.Symbol.FormatLevel));
        EXPECT_EQ(r.CheckedMask, c.Symbol.FormatMask);
        EXPECT_TRUE(r.Correctable);
        EXPECT_EQ(r.DamagedCodewords, c.DamagedCodewords);

        const Read corrected = ReadSymbol(damaged, true);
        EXPECT_EQ(corrected.Result, kResultDecoded);
        EXPECT_EQ(corrected.Text, c.Text);
        EXPECT_EQ(corrected.Integrity.FormatCorrectable, c.FormatCorrectable);
        EXPECT_EQ(corrected.Integrity.FormatCorrected, c.FormatCorrectable);
        EXPECT_EQ(corrected.Integrity.Corrected, c.DamagedCodewords);
        // The blocks as the plain read's check found them are the blocks --correct reads.
        ASSERT_EQ(corrected.Integrity.Blocks.size(), r.Blocks.size());
        for (std::size_t b = 0; b < r.Blocks.size(); ++b) {
            EXPECT_EQ(corrected.Integrity.Blocks[b].Data, r.Blocks[b].Data);
            EXPECT_EQ(corrected.Integrity.Blocks[b].ErrorPositions, r.Blocks[b].ErrorPositions);
        }
    }
}

TEST(IntegrityCheckTest, AMisreadFirstCopyLeavesThePlainReadAsTheFirstCopyGivesIt) {
    // The same picture with its first copy made to say H, mask 2 from the start reads as the
    // misread one does: the check under the corrected format changes nothing of the read.
    const testing::Symbol s = testing::EncodeString("Velmira", 1, 'L').value();
    const Damage misread{{0, 1, 2, 4}, {}};
    const Read damaged = ReadSymbol(Damaged(s, misread), false);
    // H mask 2 of Table C.1, 001110011100111, in the first copy alone.
    testing::Symbol relabelled = s;
    const std::string h2 = "001110011100111";
    for (std::size_t k = 0; k < 15; ++k) {
        relabelled.Dark[static_cast<std::size_t>(kFirstFormatCopy[k][1] * s.Width +
                                                 kFirstFormatCopy[k][0])] = h2[k] == '1' ? 1 : 0;
    }
    const Read valid = ReadSymbol(relabelled, false);
    ASSERT_TRUE(valid.Integrity.Format.FirstValid);
    EXPECT_EQ(valid.Level, "H");
    EXPECT_EQ(valid.Mask, 2);
    EXPECT_EQ(damaged.Result, valid.Result);
    EXPECT_EQ(damaged.Text, valid.Text);
    EXPECT_EQ(damaged.Level, valid.Level);
    EXPECT_EQ(damaged.Mask, valid.Mask);
}

}  // namespace
}  // namespace velmira::decoder

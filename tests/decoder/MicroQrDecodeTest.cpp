// Micro QR symbols made by segno, decoded through DecodeSymbol: every version, level, mask and
// mode read back to segno's text; damaged ones corrected within their capacity or refused,
// never read wrong.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <set>
#include <string>
#include <variant>

#include "decoder/decode/DecodeSymbol.h"
#include "decoder/ecc/BchCode.h"
#include "tests/support/MicroQrSymbols.h"

namespace velmira::testing {
namespace {

using namespace velmira::decoder;

#define REQUIRE_SEGNO()                                         \
    if (MicroQrSymbols().empty())                               \
    GTEST_SKIP() << "no Micro QR symbols: segno was not there " \
                    "when the tests were built"

SampledSymbol Sampled(const MicroQrSymbol& s) {
    SampledSymbol sampled;
    sampled.Type = SymbolType::MicroQr;
    sampled.Size = sampled.Height = s.Size;
    sampled.Modules.Reset(s.Size, s.Size);
    for (int row = 0; row < s.Size; ++row)
        for (int column = 0; column < s.Size; ++column)
            sampled.Modules.At(column, row) = static_cast<std::int16_t>(s.IsDark(column, row));
    return sampled;
}

DecodeSettings Settings(bool correct) {
    DecodeSettings settings;
    settings.Text.Bytes = ByteEncoding::Utf8;
    settings.Correct = correct;
    settings.TrustedFormat = true;
    return settings;
}

// Finder pattern, separator, format information and the timing patterns of row and column 0.
bool IsFunctionModule(int column, int row) {
    return row == 0 || column == 0 || (row <= 8 && column <= 8);
}

// The format modules, bit 14 first: row 8 from column 1 to 8, then column 8 from row 7 up.
std::pair<int, int> FormatModule(int k) {
    return k < 8 ? std::pair{k + 1, 8} : std::pair{8, 15 - k};
}

SegmentMode ModeNamed(const std::string& mode) {
    if (mode == "numeric") return SegmentMode::Numeric;
    if (mode == "alphanumeric") return SegmentMode::Alphanumeric;
    if (mode == "byte") return SegmentMode::Byte;
    return SegmentMode::Kanji;
}

TEST(MicroQrDecodeTest, EverySymbolOfSegnoReadsBackIntactWithItsVersionLevelAndMask) {
    REQUIRE_SEGNO();
    DecodeWorkspace workspace;
    std::set<std::string> designators;
    std::set<int> masks;
    for (const MicroQrSymbol& s : MicroQrSymbols()) {
        SCOPED_TRACE(s.Designator + " mask " + std::to_string(s.Mask) + " " + s.Mode + " " +
                     s.Text);
        for (const bool correct : {false, true}) {
            const DecodeResult result = DecodeSymbol(Sampled(s), Settings(correct), workspace);
            const SymbolRead* read = std::get_if<SymbolRead>(&result);
            ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(result).Error.Detail();
            EXPECT_EQ(read->DecodedText, s.Text);
            EXPECT_EQ(read->Type, SymbolType::MicroQr);
            EXPECT_EQ(read->Version, s.Version);
            EXPECT_EQ(read->Width, s.Size);
            EXPECT_EQ(read->Height, s.Size);
            EXPECT_EQ(LevelName(read->EcLevel), std::string(1, s.Level));
            EXPECT_EQ(read->MaskPattern, s.Mask);
            EXPECT_TRUE(read->Integrity.Checked);
            EXPECT_TRUE(read->Integrity.Intact);
            EXPECT_TRUE(read->Integrity.Format.FirstValid);
            EXPECT_EQ(read->Integrity.Corrected, 0);
            ASSERT_EQ(read->Integrity.Blocks.size(), 1u);
            EXPECT_EQ(read->Integrity.Blocks[0].Errors, 0);
            ASSERT_FALSE(read->Segments.empty());
            EXPECT_EQ(read->Segments.front().Mode, ModeNamed(s.Mode));
        }
        designators.insert(s.Designator);
        masks.insert(s.Mask);
    }
    EXPECT_EQ(designators.size(), 8u) << "every symbol number, M1 to M4-Q";
    EXPECT_EQ(masks.size(), 4u);
}

// The codewords of each symbol (ISO/IEC 18004, Tables 7 and 9), as the read reports its one
// block: data codewords (the half codeword of M1 and M3 counted as one) and check codewords.
TEST(MicroQrDecodeTest, TheOneBlockHasTheStandardsCodewords) {
    REQUIRE_SEGNO();
    struct Case {
        const char* Designator;
        int Data;
        int Ec;
    };
    const Case cases[] = {{"M1", 3, 2},   {"M2-L", 5, 5},  {"M2-M", 4, 6},   {"M3-L", 11, 6},
                          {"M3-M", 9, 8}, {"M4-L", 16, 8}, {"M4-M", 14, 10}, {"M4-Q", 10, 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Designator);
        const MicroQrSymbol* s = nullptr;
        for (const MicroQrSymbol& candidate : MicroQrSymbols())
            if (candidate.Designator == c.Designator) s = s ? s : &candidate;
        ASSERT_NE(s, nullptr);
        const DecodeResult result = DecodeSymbol(Sampled(*s), Settings(false));
        const SymbolRead& read = std::get<SymbolRead>(result);
        ASSERT_EQ(read.Integrity.Blocks.size(), 1u);
        EXPECT_EQ(read.Integrity.Blocks[0].Data, c.Data);
        EXPECT_EQ(read.Integrity.Blocks[0].Ec, c.Ec);
        EXPECT_EQ(read.Integrity.Codewords, c.Data + c.Ec);
    }
}

// Modules flipped in the data area, each at most one more wrong codeword: within the block's
// capacity ((E - p) / 2: M1 none, M2-L 1, M3-M 4, M4-Q 7) the read is corrected under
// correction and unverified without it; M1 only detects.
TEST(MicroQrDecodeTest, DataModulesFlippedWithinCapacityAreCorrected) {
    REQUIRE_SEGNO();
    struct Case {
        const char* Designator;
        int Flips;
        bool Corrected;
    };
    const Case cases[] = {{"M1", 1, false},  {"M2-L", 1, true}, {"M2-M", 2, true},
                          {"M3-L", 2, true}, {"M3-M", 4, true}, {"M4-L", 3, true},
                          {"M4-M", 5, true}, {"M4-Q", 7, true}};
    std::mt19937 random(25);
    DecodeWorkspace workspace;
    for (const Case& c : cases) {
        for (const MicroQrSymbol& s : MicroQrSymbols()) {
            if (s.Designator != c.Designator) continue;
            SCOPED_TRACE(s.Designator + " mask " + std::to_string(s.Mask) + " " + s.Text);
            SampledSymbol damaged = Sampled(s);
            std::set<std::pair<int, int>> flipped;
            while (static_cast<int>(flipped.size()) < c.Flips) {
                const int column = static_cast<int>(random() % static_cast<unsigned>(s.Size));
                const int row = static_cast<int>(random() % static_cast<unsigned>(s.Size));
                if (IsFunctionModule(column, row) || !flipped.insert({column, row}).second)
                    continue;
                damaged.Modules.At(column, row) ^= 1;
            }
            const DecodeResult plain = DecodeSymbol(damaged, Settings(false), workspace);
            if (const SymbolRead* read = std::get_if<SymbolRead>(&plain)) {
                EXPECT_FALSE(read->Integrity.Intact);
            }
            const DecodeResult result = DecodeSymbol(damaged, Settings(true), workspace);
            if (!c.Corrected) {
                ASSERT_TRUE(std::holds_alternative<SymbolFailure>(result));
                const SymbolFailure& failure = std::get<SymbolFailure>(result);
                EXPECT_EQ(failure.Error.Kind(), DecodeErrorKind::Damaged);
                // What the codewords give as sampled is kept apart, never as the read's text.
                if (failure.Unverified) {
                    EXPECT_EQ(failure.Unverified->State, ReadState::Damaged);
                    EXPECT_TRUE(failure.Unverified->DecodedText.empty());
                }
                continue;
            }
            const SymbolRead* read = std::get_if<SymbolRead>(&result);
            ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(result).Error.Detail();
            EXPECT_EQ(read->DecodedText, s.Text);
            EXPECT_FALSE(read->Integrity.Intact);
            EXPECT_EQ(read->State, ReadState::Corrected);
            EXPECT_GE(read->Integrity.Corrected, 1);
            EXPECT_LE(read->Integrity.Corrected, c.Flips);
        }
    }
}

// Up to 3 wrong format bits are corrected (the format codewords lie 7 bits apart); a word 4 or
// more bits from every codeword is refused as damaged.
TEST(MicroQrDecodeTest, FormatInformationIsCorrectedWithinThreeBitsAndRefusedBeyond) {
    REQUIRE_SEGNO();
    DecodeWorkspace workspace;
    for (const MicroQrSymbol& s : MicroQrSymbols()) {
        SCOPED_TRACE(s.Designator + " mask " + std::to_string(s.Mask) + " " + s.Text);
        for (const int wrong : {1, 2, 3}) {
            SampledSymbol damaged = Sampled(s);
            for (int k = 0; k < wrong; ++k) {
                const auto [column, row] = FormatModule((5 * k + s.Mask) % 15);
                damaged.Modules.At(column, row) ^= 1;
            }
            const DecodeResult plain = DecodeSymbol(damaged, Settings(false), workspace);
            ASSERT_TRUE(std::holds_alternative<SymbolRead>(plain));
            EXPECT_FALSE(std::get<SymbolRead>(plain).Integrity.Intact);
            EXPECT_FALSE(std::get<SymbolRead>(plain).Integrity.Format.FirstValid);
            const DecodeResult result = DecodeSymbol(damaged, Settings(true), workspace);
            const SymbolRead* read = std::get_if<SymbolRead>(&result);
            ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(result).Error.Detail();
            EXPECT_EQ(read->DecodedText, s.Text);
            EXPECT_EQ(read->MaskPattern, s.Mask);
            EXPECT_TRUE(read->Integrity.FormatCorrected);
        }
        // A masked word 4 bits or more from every format codeword (Annex C's BCH code): none.
        std::uint32_t word = 0;
        for (std::uint32_t candidate = 0; candidate < (1u << 15); ++candidate) {
            bool far = true;
            for (const FormatInformationRow& row : FormatInformationTable()) {
                if (std::popcount((row.Masked ^ kFormatInformationMask) ^ candidate) < 4) {
                    far = false;
                    break;
                }
            }
            if (far) {
                word = candidate ^ 0x4445;
                break;
            }
        }
        SampledSymbol damaged = Sampled(s);
        for (int k = 0; k < 15; ++k) {
            const auto [column, row] = FormatModule(k);
            damaged.Modules.At(column, row) = static_cast<std::int16_t>((word >> (14 - k)) & 1);
        }
        for (const bool correct : {false, true}) {
            const DecodeResult result = DecodeSymbol(damaged, Settings(correct), workspace);
            ASSERT_TRUE(std::holds_alternative<SymbolFailure>(result));
            EXPECT_EQ(std::get<SymbolFailure>(result).Error.Kind(), DecodeErrorKind::Damaged);
        }
    }
}

// Heavy damage on the symbols whose correction is easiest to fool (few check codewords):
// whatever verifies reads the symbol's own text; most are refused.
TEST(MicroQrDecodeTest, HeavyDamageIsRefusedAndNeverReadWrong) {
    REQUIRE_SEGNO();
    std::mt19937 random(18004);
    DecodeWorkspace workspace;
    int refused = 0;
    int trials = 0;
    for (const MicroQrSymbol& s : MicroQrSymbols()) {
        if (s.Designator != "M1" && s.Designator != "M2-L" && s.Designator != "M3-L" &&
            s.Designator != "M4-L") {
            continue;
        }
        for (int trial = 0; trial < 60; ++trial, ++trials) {
            SampledSymbol damaged = Sampled(s);
            const int flips = 4 + trial % 16;
            for (int k = 0; k < flips; ++k) {
                const int column =
                    1 + static_cast<int>(random() % static_cast<unsigned>(s.Size - 1));
                const int row = 1 + static_cast<int>(random() % static_cast<unsigned>(s.Size - 1));
                damaged.Modules.At(column, row) ^= 1;
            }
            for (const bool correct : {false, true}) {
                const DecodeResult result = DecodeSymbol(damaged, Settings(correct), workspace);
                const SymbolRead* read = std::get_if<SymbolRead>(&result);
                const bool verified =
                    read && read->Integrity.Checked && (correct || read->Integrity.Intact);
                if (verified) {
                    EXPECT_EQ(read->DecodedText, s.Text) << s.Designator << " trial " << trial;
                } else if (correct) {
                    ++refused;
                }
            }
        }
    }
    EXPECT_GT(refused, trials / 2);
}

// Random data modules under every valid format of each size: the segment decoder meets every
// mode indicator, count and shortage of bits there is. Each grid ends in a read of well-formed
// UTF-8 or in a typed failure, with correction and without.
TEST(MicroQrDecodeTest, RandomGridsEndInAReadOrATypedFailure) {
    std::mt19937 random(4);
    DecodeWorkspace workspace;
    int reads = 0;
    for (int version = 1; version <= 4; ++version) {
        const int size = 9 + 2 * version;
        for (const FormatInformationRow& row : FormatInformationTable()) {
            const std::uint32_t codeword = row.Masked ^ kFormatInformationMask;
            const int number = static_cast<int>(codeword >> 12);
            const int wanted[] = {0, 1, 1, 2, 2, 3, 3, 3};
            if (wanted[number] != version - 1) continue;
            for (int trial = 0; trial < 40; ++trial) {
                SampledSymbol s;
                s.Type = SymbolType::MicroQr;
                s.Size = s.Height = size;
                s.Modules.Reset(size, size);
                for (int r = 0; r < size; ++r)
                    for (int c = 0; c < size; ++c)
                        s.Modules.At(c, r) = static_cast<std::int16_t>(random() & 1);
                for (int k = 0; k < 15; ++k) {
                    const auto [column, r] = FormatModule(k);
                    s.Modules.At(column, r) =
                        static_cast<std::int16_t>(((codeword ^ 0x4445) >> (14 - k)) & 1);
                }
                for (const bool correct : {false, true}) {
                    const DecodeResult result = DecodeSymbol(s, Settings(correct), workspace);
                    if (const SymbolRead* read = std::get_if<SymbolRead>(&result)) {
                        ++reads;
                        EXPECT_EQ(read->Version, version);
                        for (std::string_view rest = read->DecodedText; !rest.empty();) {
                            const Utf8Sequence seq = Utf8SequenceAt(rest);
                            ASSERT_GT(seq.Length, 0u) << "not UTF-8: " << read->DecodedText;
                            rest.remove_prefix(seq.Length);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(reads, 0);
}

TEST(MicroQrDecodeTest, AGridOfNoMicroQrSizeIsNoLayout) {
    for (const int size : {9, 12, 19, 21}) {
        SampledSymbol s;
        s.Type = SymbolType::MicroQr;
        s.Size = s.Height = size;
        s.Modules.Reset(size, size);
        const DecodeResult result = DecodeSymbol(s, Settings(true));
        ASSERT_TRUE(std::holds_alternative<SymbolFailure>(result)) << size;
        EXPECT_EQ(std::get<SymbolFailure>(result).Error.Kind(), DecodeErrorKind::NoLayout);
    }
}

}  // namespace
}  // namespace velmira::testing

// DecodeSymbol on rMQR symbols made by zint: every size, both levels, every mode, and damaged
// symbols corrected or refused, never read wrong.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <variant>
#include <vector>

#include "decoder/decode/DecodeSymbol.h"
#include "decoder/geometry/RmqrLayout.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::decoder {
namespace {

using testing::EncodeRmqr;
using testing::RmqrSymbol;

SampledSymbol Sampled(const RmqrSymbol& s) {
    SampledSymbol out;
    out.Type = SymbolType::Rmqr;
    out.Size = s.Width;
    out.Height = s.Height;
    out.Modules.Reset(s.Width, s.Height);
    for (int y = 0; y < s.Height; ++y) {
        for (int x = 0; x < s.Width; ++x)
            out.Modules(x, y) = s.IsDark(x, y) ? 1 : 0;
    }
    return out;
}

// The longest prefix of `text` that zint fits in the version and level, with its symbol:
// longer prefixes fit no better, so a binary search over whole UTF-8 characters finds it.
std::pair<std::string, RmqrSymbol> Longest(const std::string& text, int version, char level) {
    std::vector<std::size_t> ends;  // where each character ends
    for (std::size_t k = 1; k <= text.size(); ++k) {
        if (k == text.size() || (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            ends.push_back(k);
    }
    std::pair<std::string, RmqrSymbol> best;
    std::size_t low = 0;                 // characters known to fit
    std::size_t high = ends.size() + 1;  // known not to
    while (high - low > 1) {
        const std::size_t mid = (low + high) / 2;
        std::string prefix = text.substr(0, ends[mid - 1]);
        if (auto s = EncodeRmqr(prefix, version, level)) {
            best = {std::move(prefix), std::move(*s)};
            low = mid;
        } else {
            high = mid;
        }
    }
    if (low == 0) ADD_FAILURE() << "zint fits no prefix in version " << version << level;
    return best;
}

// The sizes, modules across and down, in version order.
struct Size {
    int Width;
    int Height;
};
constexpr Size kSizes[32] = {
    {43, 7},  {59, 7},  {77, 7},   {99, 7},  {139, 7}, {43, 9},   {59, 9},  {77, 9},
    {99, 9},  {139, 9}, {27, 11},  {43, 11}, {59, 11}, {77, 11},  {99, 11}, {139, 11},
    {27, 13}, {43, 13}, {59, 13},  {77, 13}, {99, 13}, {139, 13}, {43, 15}, {59, 15},
    {77, 15}, {99, 15}, {139, 15}, {43, 17}, {59, 17}, {77, 17},  {99, 17}, {139, 17}};

struct ModeCase {
    const char* Name;
    std::string Text;  // as long as any symbol holds; each case takes what fits
    SegmentMode Mode;
};

const std::vector<ModeCase>& ModeCases() {
    static const std::vector<ModeCase> cases = {
        {"numeric", std::string(400, '0').replace(0, 30, "314159265358979323846264338327"),
         SegmentMode::Numeric},
        {"alphanumeric",
         [] {
             std::string t;
             while (t.size() < 240)
                 t += "RMQR $%*+-./: 0123456789 ABCXYZ ";
             return t;
         }(),
         SegmentMode::Alphanumeric},
        {"byte",
         [] {
             std::string t;
             while (t.size() < 160)
                 t += "rectangular micro qr, bytes; ";
             return t;
         }(),
         SegmentMode::Byte},
        {"kanji",
         [] {
             std::string t;
             while (t.size() < 300)
                 t += "漢字読取長方形";
             return t;
         }(),
         SegmentMode::Kanji},
    };
    return cases;
}

TEST(RmqrDecodeTest, EverySizeLevelAndModeReadsAsZintWroteIt) {
    for (int version = 1; version <= 32; ++version) {
        for (const char level : {'M', 'H'}) {
            for (const ModeCase& mode : ModeCases()) {
                SCOPED_TRACE(std::to_string(version) + level + " " + mode.Name);
                const auto [text, symbol] = Longest(mode.Text, version, level);
                ASSERT_EQ(symbol.Width, kSizes[version - 1].Width);
                ASSERT_EQ(symbol.Height, kSizes[version - 1].Height);
                const DecodeResult result = DecodeSymbol(Sampled(symbol), {});
                const SymbolRead* read = std::get_if<SymbolRead>(&result);
                ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(result).Error.Detail();
                EXPECT_EQ(read->DecodedText, text);
                EXPECT_EQ(read->Type, SymbolType::Rmqr);
                EXPECT_EQ(read->Version, version);
                EXPECT_EQ(read->Width, symbol.Width);
                EXPECT_EQ(read->Height, symbol.Height);
                EXPECT_EQ(read->EcLevel,
                          level == 'H' ? ErrorCorrectionLevel::H : ErrorCorrectionLevel::M);
                EXPECT_TRUE(read->Integrity.Checked);
                EXPECT_TRUE(read->Integrity.Intact);
                EXPECT_TRUE(read->Integrity.Format.FirstValid);
                EXPECT_TRUE(read->Integrity.Format.SecondValid);
                ASSERT_FALSE(read->Segments.empty());
                EXPECT_EQ(read->Segments.front().Mode, mode.Mode);
                EXPECT_EQ(VersionName(read->Type, read->Version, read->Width, read->Height),
                          "R" + std::to_string(symbol.Height) + "x" + std::to_string(symbol.Width));
            }
        }
    }
}

// Inverts every module of whole codewords `from` to `from + count - 1` in the walk.
SampledSymbol WithCodewordsInverted(SampledSymbol s, int version, int from, int count) {
    const RmqrLayout layout = MakeRmqrLayout(version);
    for (int k = 8 * from; k < 8 * (from + count); ++k) {
        const int cell = layout.DataCells[static_cast<std::size_t>(k)];
        auto& m = s.Modules(cell % layout.Width, cell / layout.Width);
        m = m != 0 ? 0 : 1;
    }
    return s;
}

// Inverts `bits` modules of a format copy, from bit 0 up.
SampledSymbol WithFormatBitsInverted(SampledSymbol s, int version, bool finderSide, int bits) {
    const RmqrLayout layout = MakeRmqrLayout(version);
    const auto& cells = finderSide ? layout.FormatFinder : layout.FormatSubFinder;
    for (int b = 0; b < bits; ++b) {
        const int cell = cells[static_cast<std::size_t>(b)];
        auto& m = s.Modules(cell % layout.Width, cell / layout.Width);
        m = m != 0 ? 0 : 1;
    }
    return s;
}

const SymbolRead* ReadOf(const DecodeResult& result) {
    return std::get_if<SymbolRead>(&result);
}

// A read that says it verified carries the symbol's own text; anything else is refused.
void ExpectRightOrRefused(const DecodeResult& result, const std::string& text, bool correct) {
    if (const SymbolRead* read = ReadOf(result)) {
        if (correct || read->Integrity.Intact) {
            EXPECT_EQ(read->DecodedText, text);
        }
    }
}

struct DamageCase {
    int Version;
    char Level;
    int From;       // the first codeword inverted, in the walk's order
    int Codewords;  // how many after it
    bool Correctable;
};

// Consecutive codewords fall in different blocks where there are several, so the capacity
// is per block: R13x77-H has two blocks of 28 error correction codewords (14 each corrected),
// R7x43-M one block of 7 (3 corrected), R17x139-M four of 20 (10 each).
const DamageCase kDamage[] = {
    {1, 'M', 0, 1, true},    {1, 'M', 2, 3, true},    {1, 'M', 0, 4, false},
    {20, 'H', 10, 28, true}, {20, 'H', 0, 30, false}, {32, 'M', 5, 40, true},
    {32, 'M', 0, 48, false}, {11, 'H', 0, 5, true},   {11, 'H', 1, 6, false},
};

TEST(RmqrDecodeTest, DamagedCodewordsAreCorrectedWithinCapacityAndRefusedBeyond) {
    for (const DamageCase& d : kDamage) {
        SCOPED_TRACE(std::to_string(d.Version) + d.Level + " from " + std::to_string(d.From) +
                     " x" + std::to_string(d.Codewords));
        const auto [text, symbol] = Longest("DAMAGE TEST 0123456789 RMQR", d.Version, d.Level);
        const SampledSymbol damaged =
            WithCodewordsInverted(Sampled(symbol), d.Version, d.From, d.Codewords);
        const DecodeResult plain = DecodeSymbol(damaged, {});
        if (const SymbolRead* read = ReadOf(plain)) {
            EXPECT_FALSE(read->Integrity.Intact);
        }
        ExpectRightOrRefused(plain, text, false);
        DecodeSettings settings;
        settings.Correct = true;
        const DecodeResult corrected = DecodeSymbol(damaged, settings);
        if (d.Correctable) {
            const SymbolRead* read = ReadOf(corrected);
            ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(corrected).Error.Detail();
            EXPECT_EQ(read->DecodedText, text);
            EXPECT_EQ(read->Integrity.Corrected, d.Codewords);
            EXPECT_TRUE(read->Integrity.Correctable);
        } else {
            const auto* failure = std::get_if<SymbolFailure>(&corrected);
            ASSERT_NE(failure, nullptr);
            EXPECT_EQ(failure->Error.Kind(), DecodeErrorKind::Damaged);
            EXPECT_TRUE(failure->Integrity.Checked);
            EXPECT_FALSE(failure->Integrity.Correctable);
        }
    }
}

TEST(RmqrDecodeTest, NoiseBeyondCorrectionIsNeverAVerifiedWrongRead) {
    // The smallest sizes have the fewest error correction codewords: the easiest to miscorrect.
    std::mt19937 random(23941);
    for (const int version : {1, 11, 6}) {
        const auto [text, symbol] = Longest("NOISE 12345", version, 'M');
        for (int trial = 0; trial < 200; ++trial) {
            SampledSymbol s = Sampled(symbol);
            for (int y = 0; y < symbol.Height; ++y) {
                for (int x = 0; x < symbol.Width; ++x) {
                    if (random() % 100 < 15) s.Modules(x, y) = s.Modules(x, y) != 0 ? 0 : 1;
                }
            }
            for (const bool correct : {false, true}) {
                DecodeSettings settings;
                settings.Correct = correct;
                ExpectRightOrRefused(DecodeSymbol(s, settings), text, correct);
            }
        }
    }
}

struct FormatCase {
    int FinderSideBits;     // wrong bits of the copy beside the finder pattern
    int SubFinderSideBits;  // and beside the finder sub-pattern
    bool ReadsUncorrected;  // a read (unverified where the first copy is wrong)
    bool ReadsCorrected;
};

const FormatCase kFormat[] = {
    {0, 5, true, true},  {2, 0, true, true},   {7, 0, true, true},
    {2, 3, false, true}, {5, 5, false, false}, {4, 3, false, true},
};

TEST(RmqrDecodeTest, EitherFormatCopyGivesTheSizeAndLevelAndCorrectionReachesThreeBits) {
    for (const FormatCase& f : kFormat) {
        SCOPED_TRACE(std::to_string(f.FinderSideBits) + " and " +
                     std::to_string(f.SubFinderSideBits) + " wrong bits");
        const auto [text, symbol] = Longest("FORMAT 42", 20, 'H');
        SampledSymbol s = WithFormatBitsInverted(Sampled(symbol), 20, true, f.FinderSideBits);
        s = WithFormatBitsInverted(s, 20, false, f.SubFinderSideBits);
        for (const bool correct : {false, true}) {
            DecodeSettings settings;
            settings.Correct = correct;
            const DecodeResult result = DecodeSymbol(s, settings);
            const SymbolRead* read = ReadOf(result);
            if (!(correct ? f.ReadsCorrected : f.ReadsUncorrected)) {
                ASSERT_EQ(read, nullptr);
                EXPECT_EQ(std::get<SymbolFailure>(result).Error.Kind(), DecodeErrorKind::Damaged);
                continue;
            }
            ASSERT_NE(read, nullptr) << std::get<SymbolFailure>(result).Error.Detail();
            EXPECT_EQ(read->DecodedText, text);
            EXPECT_EQ(read->EcLevel, ErrorCorrectionLevel::H);
            EXPECT_EQ(read->Integrity.Intact, f.FinderSideBits == 0);
            EXPECT_EQ(read->Integrity.Format.FirstValid, f.FinderSideBits == 0);
            EXPECT_EQ(read->Integrity.Format.SecondValid, f.SubFinderSideBits == 0);
        }
    }
}

TEST(RmqrDecodeTest, AGridOfNoRmqrSizeOrOfAnotherSizeThanItsFormatIsRefused) {
    SampledSymbol odd;
    odd.Type = SymbolType::Rmqr;
    odd.Size = 45;
    odd.Height = 7;
    odd.Modules.Reset(45, 7, 0);
    const DecodeResult none = DecodeSymbol(odd, {});
    ASSERT_TRUE(std::holds_alternative<SymbolFailure>(none));
    EXPECT_EQ(std::get<SymbolFailure>(none).Error.Kind(), DecodeErrorKind::NoLayout);

    // R9x43's modules read as R7x43 (its top seven rows): both copies then miss.
    const auto [text, symbol] = Longest("SIZE", 6, 'M');
    SampledSymbol cut = Sampled(symbol);
    cut.Height = 7;
    cut.Modules.Reset(43, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 43; ++x)
            cut.Modules(x, y) = symbol.IsDark(x, y) ? 1 : 0;
    }
    EXPECT_TRUE(std::holds_alternative<SymbolFailure>(DecodeSymbol(cut, {})));
}

}  // namespace
}  // namespace velmira::decoder

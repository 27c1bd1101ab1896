// Never a wrong text shown as right: symbols with few error correction codewords, where a
// miscorrection is easiest (versions 1 and 2 at levels L and M), damaged at random far past
// what their blocks correct, and read with correction on. A read reported as verified
// (intact or corrected) must carry the encoder's text; anything else must be Damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/decode/DecodeSymbol.h"
#include "tests/support/DrawSymbol.h"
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

// Where damage may fall. Data: every module outside the finder patterns, their separators,
// the format information beside them and the timing patterns, so that the blocks alone are
// hit. Format too: the format information and timing patterns as well, so that the BCH
// correction of the format information is put to the test beside Reed-Solomon.
enum class Reach { Data, FormatToo };

bool InFinderCorner(int x, int y, int n, int margin) {
    const bool left = x < margin, top = y < margin;
    const bool right = x >= n - margin + (margin == 9 ? 1 : 0), bottom = y >= n - margin;
    return (left && top) || (right && top) || (left && bottom);
}

bool MayDamage(int x, int y, int n, Reach reach) {
    if (reach == Reach::FormatToo) return !InFinderCorner(x, y, n, 8);
    // ISO/IEC 18004 Figure 25: the format information lies in row and column 8 beside the
    // finders, one module more on the top-right and bottom-left sides than the separators.
    if (x == 6 || y == 6) return false;
    if (x < 9 && y < 9) return false;
    if (x >= n - 8 && y < 9) return false;
    if (x < 9 && y >= n - 8) return false;
    return true;
}

// Each module within reach flipped with probability `rate`, or, for a burst, a square of
// `side` modules at a random place.
struct Damage {
    const char* Name;
    Reach Where;
    double Rate;   // independent flips
    int Side = 0;  // a square burst instead, when not 0
};

SampledSymbol Damaged(const SampledSymbol& clean, const Damage& d, std::mt19937& random) {
    SampledSymbol s = clean;
    const int n = s.Size;
    if (d.Side > 0) {
        std::uniform_int_distribution<int> at(0, n - d.Side);
        const int left = at(random), top = at(random);
        for (int y = top; y < top + d.Side; ++y) {
            for (int x = left; x < left + d.Side; ++x) {
                if (MayDamage(x, y, n, d.Where)) s.Modules(x, y) ^= 1;
            }
        }
        return s;
    }
    std::bernoulli_distribution flip(d.Rate);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (MayDamage(x, y, n, d.Where) && flip(random)) s.Modules(x, y) ^= 1;
        }
    }
    return s;
}

TEST(VerifiedReadTest, HeavyRandomDamageNeverGivesAVerifiedReadOfAnotherText) {
    // Texts that libqrencode puts in exactly these versions and levels (ISO/IEC 18004 Table 7:
    // 1-L holds 17 bytes or 41 digits, 1-M 14 bytes, 2-L 32 bytes, 2-M 26 bytes).
    struct Made {
        const char* Text;
        int Version;
        char Level;
    };
    const Made made[] = {
        {"velmira reads 1L", 1, 'L'},     {"31415926535897932384626433832795028841971", 1, 'L'},
        {"verified 1-M", 1, 'M'},         {"https://example.org/velmira/2L", 2, 'L'},
        {"velmira verifies 2-M", 2, 'M'},
    };
    // From a few modules past correction to a symbol half noise.
    const Damage damages[] = {
        {"5% of the data modules", Reach::Data, 0.05},
        {"10% of the data modules", Reach::Data, 0.10},
        {"25% of the data modules", Reach::Data, 0.25},
        {"50% of the data modules", Reach::Data, 0.50},
        {"10% of the modules, format information too", Reach::FormatToo, 0.10},
        {"30% of the modules, format information too", Reach::FormatToo, 0.30},
        {"a burst of 6 x 6 modules", Reach::Data, 0, 6},
        {"a burst of 9 x 9 modules, format information too", Reach::FormatToo, 0, 9},
    };
    constexpr int kSeeds = 400;
    DecodeSettings settings;
    settings.Correct = true;
    settings.TrustedFormat = true;
    settings.Text.Bytes = ByteEncoding::Auto;
    DecodeWorkspace workspace;
    for (const Made& m : made) {
        SCOPED_TRACE(m.Text);
        const std::optional<testing::Symbol> symbol =
            testing::EncodeString(m.Text, m.Version, m.Level);
        ASSERT_TRUE(symbol);
        const SampledSymbol clean = Sampled(*symbol);
        int corrected = 0, damaged = 0, wrong = 0;
        for (const Damage& d : damages) {
            SCOPED_TRACE(d.Name);
            for (int seed = 0; seed < kSeeds; ++seed) {
                std::mt19937 random(static_cast<std::uint32_t>(seed));
                const DecodeResult result =
                    DecodeSymbol(Damaged(clean, d, random), settings, workspace);
                const SymbolRead* read = std::get_if<SymbolRead>(&result);
                if (!read || read->State == ReadState::Damaged) {
                    ++damaged;
                    continue;
                }
                if (read->State == ReadState::Corrected) ++corrected;
                if (read->DecodedText != m.Text) {
                    ++wrong;
                    ADD_FAILURE() << "seed " << seed << ": verified as "
                                  << (read->State == ReadState::Intact ? "intact" : "corrected")
                                  << " with the text \"" << read->DecodedText << "\"";
                }
            }
        }
        EXPECT_EQ(wrong, 0);
        // The damage reaches both sides of the limit: some variants correct, most do not.
        EXPECT_GT(corrected, 0);
        EXPECT_GT(damaged, corrected);
    }
}

// Versions 1 to 3 keep p error correction codewords back for misdecode protection (ISO/IEC
// 18004 Table 9): 1-L corrects (7 - 3) / 2 = 2 codewords, not 3; 1-M (10 - 2) / 2 = 4, not 5.
// Every way a symbol is read holds them back: the exact and anywhere locators, exact and
// scaled sampling, and the designed profile asked to correct.
TEST(VerifiedReadTest, TheMisdecodeProtectionCodewordsAreHeldBackOnEveryPath) {
    struct Row {
        const char* Text;
        char Level;
        int Inverted;  // data codewords inverted, from the first
        bool Corrects;
    };
    const Row rows[] = {
        {"velmira reads 1L", 'L', 2, true},
        {"velmira reads 1L", 'L', 3, false},
        {"verified 1-M", 'M', 4, true},
        {"verified 1-M", 'M', 5, false},
    };
    struct Path {
        const char* Name;
        ReadOptions Options;
        bool OnAPage;  // among text, where only the anywhere locator finds it
    };
    ReadOptions anywhere = ReadOptions::Full();
    anywhere.Locator = ReadOptions::Locate::Anywhere;
    ReadOptions scaled = ReadOptions::Full();
    scaled.Sampler = Sampling::Scaled;
    ReadOptions designed = ReadOptions::Designed();
    designed.Correct = true;
    const Path paths[] = {
        {"full profile, alone", ReadOptions::Full(), false},
        {"full profile, on a page", ReadOptions::Full(), true},
        {"anywhere locator, alone", anywhere, false},
        {"scaled sampling, alone", scaled, false},
        {"designed profile correcting, alone", designed, false},
    };
    for (const Row& row : rows) {
        std::vector<int> inverted;
        for (int k = 0; k < row.Inverted; ++k)
            inverted.push_back(2 * k + 1);  // the block's data codewords 1, 3, 5, ...
        const testing::Symbol symbol =
            testing::WithCodewordsInverted(testing::Encode(row.Text, 1, row.Level), inverted);
        testing::Page page(420, 260, testing::kPaper);
        page.Text(10, 10, 410, 3, testing::kInk);
        page.Draw(symbol, testing::OnPage(150, 90, 4));
        const std::vector<std::uint8_t> onPage = page.Bmp();
        const std::vector<std::uint8_t> alone = testing::DrawSymbol(symbol, testing::Framed(4, 4));
        for (const Path& path : paths) {
            SCOPED_TRACE(::testing::Message() << row.Text << ", " << row.Inverted
                                              << " codewords inverted, " << path.Name);
            RecordingMessageBox messages;
            ModuleAnalyzeImage decoder(messages, path.Options);
            std::optional<DecodeError> error;
            try {
                (void)decoder.AnalyzeBitmap(path.OnAPage ? onPage : alone);
            } catch (const DecodeError& e) {
                error = e;
            }
            const std::vector<SymbolRead>& reads = decoder.Reading().Reads;
            if (row.Corrects) {
                ASSERT_FALSE(error) << error->what();
                ASSERT_EQ(reads.size(), 1u);
                EXPECT_EQ(reads[0].DecodedText, row.Text);
                EXPECT_EQ(reads[0].State, ReadState::Corrected);
                EXPECT_EQ(reads[0].Integrity.Corrected, row.Inverted);
            } else {
                ASSERT_TRUE(error);
                EXPECT_EQ(error->Kind(), DecodeErrorKind::Damaged) << error->what();
                EXPECT_TRUE(reads.empty());
                EXPECT_TRUE(decoder.DecodedText().empty());
            }
        }
    }
}

}  // namespace
}  // namespace velmira::decoder

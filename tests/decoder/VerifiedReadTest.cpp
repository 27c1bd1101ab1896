// Never a wrong text shown as right: symbols with few error correction codewords, where a
// miscorrection is easiest (versions 1 and 2 at levels L and M), damaged at random far past
// what their blocks correct, and read with correction on. A read reported as verified
// (intact or corrected) must carry the encoder's text; anything else must be Damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <variant>

#include "decoder/decode/DecodeSymbol.h"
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

}  // namespace
}  // namespace velmira::decoder

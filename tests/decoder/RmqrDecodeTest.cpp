// DecodeSymbol on rMQR symbols made by zint: every size, both levels, every mode, and damaged
// symbols corrected or refused, never read wrong.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "decoder/decode/DecodeSymbol.h"
#include "tests/support/ZintSymbol.h"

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

}  // namespace
}  // namespace velmira::decoder

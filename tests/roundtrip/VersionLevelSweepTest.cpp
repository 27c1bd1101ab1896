// Symbols of every version and level, made by libqrencode from random texts of each kind,
// decoded by one reader reused for the whole sweep; and symbols of every mask pattern.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tests/roundtrip/SymbolCases.h"
#include "tests/roundtrip/SymbolDecoding.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing::roundtrip {
namespace {

// Shares of the capacity, from a few characters to full. Seven of them, so that along the
// versions every level meets each share, and each version and level another share in each
// kind of content.
constexpr std::array kFills{0.0, 0.1, 0.3, 0.6, 0.85, 0.95, 1.0};
// Pictures in the sweep stay below this side; large modules on large versions are the
// business of ModuleSizeQuietZoneTest.
constexpr int kLargestSide = 900;
constexpr int kMostReportedFailures = 8;

class EveryVersionAndLevel : public ::testing::TestWithParam<Content> {};

TEST_P(EveryVersionAndLevel, DecodesToTheEncodedText) {
    const auto contentIndex = static_cast<std::uint32_t>(GetParam());
    const std::uint32_t seed = RoundTripSeed() + contentIndex;
    RandomText random(seed);

    struct VersionLevel {
        int Version;
        char Level;
        std::size_t Fill;  // index into kFills
    };
    std::vector<VersionLevel> symbols;
    for (int version = 1; version <= 40; ++version) {
        for (char level : {'L', 'M', 'Q', 'H'}) {
            symbols.push_back({version, level, (symbols.size() + contentIndex) % kFills.size()});
        }
    }
    // Sizes jump about, so the reused reader goes from large to small symbols and back.
    std::shuffle(symbols.begin(), symbols.end(), random.Engine());

    RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages);
    const ScratchDir dir;
    int failures = 0;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const auto [version, level, fill] = symbols[k];
        const SymbolCase c = MakeSymbolCase(GetParam(), version, level, kFills[fill], random);
        ASSERT_TRUE(c.Made) << "libqrencode: no version " << version << "-" << level
                            << " symbol for " << c.Summary << " (seed " << seed << ")";
        const Symbol& symbol = *c.Made;
        const int quietZone = random.Uniform(0, 4);
        const int moduleSize =
            random.Uniform(1, std::clamp(kLargestSide / (symbol.Width + 2 * quietZone), 1, 10));
        const bool throughFile = k % 29 == 7;
        SCOPED_TRACE(::testing::Message()
                     << "seed " << seed << ", version " << version << "-" << level << ", mask "
                     << symbol.FormatMask << ", module size " << moduleSize << ", quiet zone "
                     << quietZone << (throughFile ? ", from a file" : "") << ", " << c.Summary);

        const std::vector<std::uint8_t> bmp = DrawSymbol(symbol, Framed(moduleSize, quietZone));
        const DecodeOutcome outcome =
            throughFile ? DecodeFile(reader, messages, dir.Write("symbol.bmp", bmp))
                        : DecodeBitmap(reader, messages, bmp);
        const ::testing::AssertionResult verdict = DecodedAs(outcome, symbol, c.ExpectedUtf8);
        EXPECT_TRUE(verdict);
        if (k % 16 == 3) {
            RecordingMessageBox freshMessages;
            ModuleAnalyzeImage fresh(freshMessages);
            EXPECT_EQ(DecodeBitmap(fresh, freshMessages, bmp), outcome)
                << "a fresh reader decodes differently";
        }
        if (!verdict && ++failures == kMostReportedFailures) {
            FAIL() << "stopping after " << failures << " wrongly decoded symbols";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, EveryVersionAndLevel,
                         ::testing::Values(Content::Numeric, Content::Alphanumeric, Content::Byte,
                                           Content::Kanji, Content::ShiftJisBytes,
                                           Content::Segments, Content::EncoderSplit),
                         [](const auto& tested) { return std::string(ContentName(tested.param)); });

// libqrencode chooses the mask, and some patterns are rare (5 above all), so symbols of
// random content and size are made until every pattern has been met and decoded twice.
TEST(EveryMaskPattern, IsMetAndDecoded) {
    const std::uint32_t seed = RoundTripSeed() + 400u;
    RandomText random(seed);
    RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages);
    std::array<int, 8> decoded{};
    constexpr int kWanted = 2;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (std::all_of(decoded.begin(), decoded.end(), [](int n) { return n >= kWanted; })) {
            break;
        }
        const auto content = static_cast<Content>(random.Uniform(0, 6));
        const int version = random.Uniform(1, 40);
        const char level = "LMQH"[random.Uniform(0, 3)];
        const SymbolCase c = MakeSymbolCase(content, version, level, random.Unit(), random);
        ASSERT_TRUE(c.Made) << c.Summary << " (seed " << seed << ")";
        const std::size_t mask = static_cast<std::size_t>(c.Made->FormatMask);
        if (decoded[mask] >= kWanted) continue;
        const auto bmp = DrawSymbol(*c.Made, Framed(random.Uniform(1, 3), random.Uniform(0, 4)));
        EXPECT_TRUE(DecodedAs(DecodeBitmap(reader, messages, bmp), *c.Made, c.ExpectedUtf8))
            << "seed " << seed << ", version " << version << "-" << level << ", mask " << mask
            << ", " << c.Summary;
        ++decoded[mask];
    }
    for (std::size_t mask = 0; mask < decoded.size(); ++mask) {
        EXPECT_GE(decoded[mask], kWanted) << "mask pattern " << mask << ", seed " << seed;
    }
}

}  // namespace
}  // namespace velmira::testing::roundtrip

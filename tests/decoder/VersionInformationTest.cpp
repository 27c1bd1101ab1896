#include "decoder/geometry/VersionInformation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/SymbolFactory.h"

namespace velmira::decoder {
namespace {

// Both version copies read from the grid of a libqrencode symbol as sampled, with the version
// modules at these bit numbers (0 the least significant) inverted in each copy.
VersionInformation ReadSampled(const testing::Symbol& s, const std::vector<int>& topRightBits,
                               const std::vector<int>& bottomLeftBits) {
    DecodeContext c;
    c.SymbolSize = s.Width;
    c.SampledModules.Reset(s.Width, s.Width);
    for (int row = 0; row < s.Width; ++row) {
        for (int column = 0; column < s.Width; ++column)
            c.SampledModules(column, row) = s.IsDark(column, row) ? 1 : 0;
    }
    const auto invert = [&](VersionPosition p) {
        c.SampledModules(p.Column, p.Row) =
            static_cast<std::int16_t>(1 - c.SampledModules(p.Column, p.Row));
    };
    for (const int b : topRightBits)
        invert(TopRightVersionPosition(b, s.Width));
    for (const int b : bottomLeftBits)
        invert(BottomLeftVersionPosition(b, s.Width));
    return ReadVersionInformation(c);
}

TEST(VersionInformationTest, BothCopiesOfLibqrencodeSymbolsAreTheirVersion) {
    for (const int version : {7, 8, 21, 32, 40}) {
        SCOPED_TRACE(version);
        const auto symbol = testing::EncodeString("version information", version, 'M');
        ASSERT_TRUE(symbol.has_value());
        const VersionInformation read = ReadSampled(*symbol, {}, {});
        EXPECT_TRUE(read.TopRightValid);
        EXPECT_TRUE(read.BottomLeftValid);
        EXPECT_EQ(read.TopRight, read.BottomLeft);
        // The six data bits lead the codeword (ISO/IEC 18004, 7.10).
        EXPECT_EQ(read.TopRight >> 12, static_cast<std::uint32_t>(version));
        EXPECT_EQ(CorrectedVersion(read), version);
    }
}

TEST(VersionInformationTest, CorrectionTakesTheNearerCopyWithinThreeBits) {
    struct Case {
        std::vector<int> TopRight, BottomLeft;
        std::optional<int> Version;
    };
    const Case cases[] = {
        {{0, 5, 17}, {}, 9},                           // the second copy intact
        {{0, 5, 17}, {1, 2, 3}, 9},                    // three wrong bits in each
        {{0, 5, 11, 17}, {1, 2, 3}, 9},                // the nearer copy
        {{0, 5, 11, 17}, {1, 2, 3, 4}, std::nullopt},  // both beyond correction
    };
    const auto symbol = testing::EncodeString("version nine", 9, 'L');
    ASSERT_TRUE(symbol.has_value());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.TopRight) + " " +
                     ::testing::PrintToString(c.BottomLeft));
        const VersionInformation read = ReadSampled(*symbol, c.TopRight, c.BottomLeft);
        EXPECT_EQ(read.TopRightValid, c.TopRight.empty());
        EXPECT_EQ(read.BottomLeftValid, c.BottomLeft.empty());
        EXPECT_EQ(CorrectedVersion(read), c.Version);
    }
}

}  // namespace
}  // namespace velmira::decoder

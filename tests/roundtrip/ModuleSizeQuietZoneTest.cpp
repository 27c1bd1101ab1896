// One symbol drawn at every module size the reader takes (1 to 10 pixels) with every quiet
// zone from none to 4 modules, for the smallest and the largest version; the scaled sampler
// reads each to the same modules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/roundtrip/SymbolCases.h"
#include "tests/roundtrip/SymbolDecoding.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing::roundtrip {
namespace {

struct DrawnSymbol {
    int Version;
    char Level;
    Content Carried;
};

void PrintTo(const DrawnSymbol& s, std::ostream* os) {
    *os << "version " << s.Version << "-" << s.Level << " " << ContentName(s.Carried);
}

class EveryModuleSizeAndQuietZone : public ::testing::TestWithParam<DrawnSymbol> {};

TEST_P(EveryModuleSizeAndQuietZone, Decodes) {
    const DrawnSymbol& p = GetParam();
    const std::uint32_t seed = RoundTripSeed() + 100u + static_cast<std::uint32_t>(p.Version);
    RandomText random(seed);
    const SymbolCase c = MakeSymbolCase(p.Carried, p.Version, p.Level, 0.9, random);
    ASSERT_TRUE(c.Made) << c.Summary;

    RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages);
    RecordingMessageBox scaledMessages;
    ModuleAnalyzeImage scaled(scaledMessages);
    scaled.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
    const ScratchDir dir;
    for (int moduleSize = 1; moduleSize <= 10; ++moduleSize) {
        for (int quietZone = 0; quietZone <= 4; ++quietZone) {
            SCOPED_TRACE(::testing::Message() << "seed " << seed << ", version " << p.Version << "-"
                                              << p.Level << ", module size " << moduleSize
                                              << ", quiet zone " << quietZone << ", " << c.Summary);
            const auto bmp = DrawSymbol(*c.Made, Framed(moduleSize, quietZone));
            // The two extremes also go through a file, as the window hands them over.
            const bool throughFile =
                (moduleSize == 1 && quietZone == 0) || (moduleSize == 10 && quietZone == 4);
            const DecodeOutcome outcome =
                throughFile ? DecodeFile(reader, messages, dir.Write("symbol.bmp", bmp))
                            : DecodeBitmap(reader, messages, bmp);
            EXPECT_TRUE(DecodedAs(outcome, *c.Made, c.ExpectedUtf8));

            EXPECT_EQ(DecodeBitmap(scaled, scaledMessages, bmp), outcome);
            const auto& exactModules = reader.Context().ModuleMatrix;
            const auto& scaledModules = scaled.Context().ModuleMatrix;
            ASSERT_EQ(scaledModules.Width(), exactModules.Width());
            for (long long row = 0; row < exactModules.Height(); ++row) {
                const auto e = exactModules.Row(row);
                const auto g = scaledModules.Row(row);
                ASSERT_TRUE(std::equal(e.begin(), e.end(), g.begin())) << "module row " << row;
            }
            EXPECT_EQ(scaled.Context().ModulePitchX, moduleSize);
            EXPECT_EQ(scaled.Context().ModulePitchY, moduleSize);
            EXPECT_EQ(reader.Context().ModulePitchX, moduleSize);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RoundTrip, EveryModuleSizeAndQuietZone,
                         ::testing::Values(DrawnSymbol{1, 'M', Content::ShiftJisBytes},
                                           DrawnSymbol{40, 'H', Content::Segments}),
                         [](const auto& tested) {
                             return "Version" + std::to_string(tested.param.Version);
                         });

}  // namespace
}  // namespace velmira::testing::roundtrip

// Symbols drawn by libqrencode at one pixel a module and resized by ImageMagick by 1.25 to 1.5,
// as a display's scaling or a screenshot pasted into a document leaves them, with nearest,
// bilinear and bicubic resampling. The full profile reads them without options: every sampler
// it has is tried before it gives up, and a lone symbol is never answered with the designed
// size rejection. Each reads with its text or is not read; none reads wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/QtPicture.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/ResizedPictures.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing {
namespace {

using decoder::ModuleAnalyzeImage;
using decoder::ReadOptions;

// What one read gave: the text of a read that verified, intact or corrected, and whether the
// designed warning was shown or the designed rejection given.
struct Outcome {
    std::optional<std::string> Verified;
    bool Rejected = false;
};

Outcome Read(const std::vector<std::uint8_t>& bmp, const ReadOptions& options) {
    decoder::RecordingMessageBox messages;
    ModuleAnalyzeImage reader(messages, options);
    Outcome out;
    try {
        out.Rejected = reader.AnalyzeBitmap(bmp) == decoder::kResultRejected;
        for (const decoder::SymbolRead& r : reader.Reading().Reads) {
            if (r.State != decoder::ReadState::Damaged) out.Verified = r.DecodedText;
        }
    } catch (const decoder::DecodeError&) {
    }
    out.Rejected = out.Rejected || !messages.Shown.empty();
    return out;
}

TEST(ResampledSymbols, ReadByDefaultOrNotAtAllNeverWrong) {
    constexpr int kQuiet = 4;
    const Resampling resamplings[] = {Resampling::Nearest, Resampling::Bilinear,
                                      Resampling::Bicubic};
    ReadOptions scaled = ReadOptions::Full();
    scaled.Sampler = decoder::Sampling::Scaled;
    int read = 0;
    for (int version = 1; version <= 10; ++version) {
        const std::string text = "RESIZED V" + std::to_string(version) + " 2024";
        const Symbol symbol = *EncodeString(text, version, 'M');
        const std::vector<std::uint8_t> drawn = DrawSymbol(symbol, Framed(1, kQuiet));
        const int side = symbol.Width + 2 * kQuiet;
        for (const double factor : {1.25, 1.33, 1.5}) {
            for (const Resampling resampling : resamplings) {
                SCOPED_TRACE(::testing::Message() << "version " << version << ", "
                                                  << ResamplingName(resampling) << " x " << factor);
                const int pixels = static_cast<int>(std::lround(side * factor));
                const auto png = Resized(drawn, pixels, pixels, resampling);
                ASSERT_TRUE(png) << "ImageMagick's convert failed";
                const auto bmp = picture::EncodeBmp24(picture::LoadPicture(*png));
                const Outcome byDefault = Read(bmp, ReadOptions::Full());
                const Outcome withScaled = Read(bmp, scaled);
                EXPECT_FALSE(byDefault.Rejected);
                EXPECT_FALSE(withScaled.Rejected);
                for (const Outcome& o : {byDefault, withScaled}) {
                    EXPECT_EQ(o.Verified.value_or(text), text) << "a wrong text read";
                }
                // Whatever the scaled sampler reads, the default reads too; nearest
                // resampling keeps every module whole, and all of those read.
                EXPECT_TRUE(byDefault.Verified || !withScaled.Verified);
                EXPECT_TRUE(byDefault.Verified || resampling != Resampling::Nearest);
                read += byDefault.Verified ? 1 : 0;
            }
        }
    }
    ::testing::Test::RecordProperty("read by default", read);
}

TEST(ResampledSymbols, AreaSampledModulesUnderTwoPixelsRead) {
    // Each pixel the share of it that dark modules cover, as a box-filtered resize leaves a
    // symbol: grey edges, sharper than a bilinear or bicubic resize's, which the sampler's
    // push against blur must not overshoot. From 1.4 px every one reads; below, each reads
    // right or not at all.
    for (const double pitch : {1.2, 1.25, 1.33, 1.4, 1.5, 1.75}) {
        for (const int version : {1, 2, 4, 6, 10}) {
            SCOPED_TRACE(::testing::Message() << "version " << version << " at " << pitch);
            const std::string text = "AREA " + std::to_string(version);
            const Symbol symbol = *EncodeString(text, version, 'M');
            Placement at = Framed(pitch, 4);
            at.Sample = Sampling::Area;
            const Outcome o = Read(DrawSymbol(symbol, at), ReadOptions::Full());
            EXPECT_EQ(o.Verified.value_or(pitch < 1.4 ? text : "(not read)"), text);
            EXPECT_FALSE(o.Rejected);
        }
    }
}

}  // namespace
}  // namespace velmira::testing

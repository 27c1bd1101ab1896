#include "decoder/ModuleAnalyzeImage.h"

#include "decoder/BitStringConversions.h"
#include "decoder/BitmapReader.h"
#include "decoder/BlockLayout.h"
#include "decoder/CodewordReader.h"
#include "decoder/FormatInformation.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/IntegrityCheck.h"
#include "decoder/ModuleSampler.h"
#include "decoder/ScaledSampler.h"
#include "decoder/SegmentDecoder.h"
#include "decoder/SymbolLocator.h"

namespace velmira::decoder {

namespace {

// Runs one stage and, should it fail, records its name in the error on the way out.
template <typename Stage>
auto Run(const char* name, Stage stage) {
    try {
        return stage();
    } catch (DecodeError& e) {
        e.SetStage(name);
        throw;
    }
}

}  // namespace

ModuleAnalyzeImage::ModuleAnalyzeImage(MessageBoxPort& messages, ReadOptions options)
    : messages_(messages), options_(options) {
    context_.Text = options.Text;
}

std::int16_t ModuleAnalyzeImage::AnalyzeImage(const std::string& path) {
    BeginRead();
    Run("ReadBitmap", [&] { ReadBitmap(context_, path); });
    return AnalyzeBinarized();
}

std::int16_t ModuleAnalyzeImage::AnalyzeBitmap(std::span<const std::uint8_t> fileBytes) {
    BeginRead();
    Run("ReadBitmap", [&] { ReadBitmapBytes(context_, fileBytes); });
    return AnalyzeBinarized();
}

// What a read reports beyond its result is its own, whichever stage it stops at.
void ModuleAnalyzeImage::BeginRead() {
    context_.Integrity = IntegrityReport{};
    context_.Segments.clear();
}

void ModuleAnalyzeImage::RefuseUnreadableSize(long long width, long long height) {
    Run("ReadBitmap", [&] { RequireReadableSize(width, height); });
}

std::int16_t ModuleAnalyzeImage::AnalyzeBinarized() {
    DecodeContext& c = context_;
    std::optional<SizeRejection> rejection;
    if (options_.Sampler == Sampling::Exact) {
        const LocateOutcome located = Run("LocateSymbol", [&] { return LocateSymbol(c); });
        rejection = located.Rejection;
        if (!rejection) Run("SampleModules", [&] { SampleModules(c, located.Box); });
    } else {
        const ScaledLocateOutcome located =
            Run("LocateScaledSymbol", [&] { return LocateScaledSymbol(c); });
        rejection = located.Rejection;
        if (!rejection) Run("SampleScaledModules", [&] { SampleScaledModules(c, located.Grid); });
    }
    if (rejection) {
        messages_.ShowWarning(rejection->Text, rejection->Title);
        return kResultRejected;
    }
    Run("ReadFormatInformation", [&] { ReadFormatInformation(c); });
    Run("KeepSampledModules", [&] { KeepSampledModules(c); });
    if (options_.Correct) Run("CorrectFormatInformation", [&] { CorrectFormatInformation(c); });
    Run("MarkFunctionPatterns", [&] { MarkFunctionPatterns(c, c.Version); });
    Run("BuildBlockLayout", [&] { BuildBlockLayout(c, c.Version, c.EcLevel); });
    Run("ReadCodewords", [&] { ReadCodewords(c); });
    Run("CheckIntegrity", [&] { CheckIntegrity(c); });
    if (options_.Correct) Run("CorrectCodewords", [&] { CorrectCodewords(c); });
    Run("BuildBitStream", [&] { BuildBitStream(c); });
    return Run("DecodeSegments", [&] { return DecodeSegments(c).Value(); });
}

}  // namespace velmira::decoder

#include "decoder/ModuleAnalyzeImage.h"

#include "decoder/BitStringConversions.h"
#include "decoder/BitmapReader.h"
#include "decoder/BlockLayout.h"
#include "decoder/CodewordReader.h"
#include "decoder/FormatInformation.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/ModuleSampler.h"
#include "decoder/ScaledSampler.h"
#include "decoder/SegmentDecoder.h"
#include "decoder/SymbolLocator.h"

namespace velmira {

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

ModuleAnalyzeImage::ModuleAnalyzeImage(MessageBoxPort& messages) : messages_(messages) {}

std::int16_t ModuleAnalyzeImage::AnalyzeImage(const std::string& path) {
    Run("ReadBitmap", [&] { ReadBitmap(context_, path); });
    return AnalyzeBinarized();
}

std::int16_t ModuleAnalyzeImage::AnalyzeBitmap(std::span<const std::uint8_t> fileBytes) {
    Run("ReadBitmap", [&] { ReadBitmapBytes(context_, fileBytes); });
    return AnalyzeBinarized();
}

std::int16_t ModuleAnalyzeImage::AnalyzeBinarized() {
    DecodeContext& c = context_;
    std::optional<SizeRejection> rejection;
    if (sampling_ == Sampling::Exact) {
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
        return 0;
    }
    Run("ReadFormatInformation", [&] { ReadFormatInformation(c); });
    Run("MarkFunctionPatterns", [&] { MarkFunctionPatterns(c, c.Version); });
    Run("BuildBlockLayout", [&] { BuildBlockLayout(c, c.Version, c.EcLevel); });
    Run("ReadCodewords", [&] { ReadCodewords(c); });
    Run("BuildBitStream", [&] { BuildBitStream(c); });
    return Run("DecodeSegments", [&] { return DecodeSegments(c).Value(); });
}

}  // namespace velmira

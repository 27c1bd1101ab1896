#include "decoder/ModuleAnalyzeImage.h"

#include "decoder/BitStringConversions.h"
#include "decoder/BitmapReader.h"
#include "decoder/BlockLayout.h"
#include "decoder/CodewordReader.h"
#include "decoder/FormatInformation.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/IntegrityCheck.h"
#include "decoder/ModuleSampler.h"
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
    const LocateOutcome located = Run("LocateSymbol", [&] { return LocateSymbol(c); });
    if (located.Rejection) {
        messages_.ShowWarning(located.Rejection->Text, located.Rejection->Title);
        return kResultRejected;
    }
    Run("SampleModules", [&] { SampleModules(c, located.Box); });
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

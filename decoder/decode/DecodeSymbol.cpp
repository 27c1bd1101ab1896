#include "decoder/decode/DecodeSymbol.h"

#include <string>

#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/CodewordReader.h"
#include "decoder/decode/DecodeStages.h"
#include "decoder/decode/IntegrityCheck.h"
#include "decoder/decode/MicroQrDecode.h"
#include "decoder/decode/RmqrDecode.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/BlockLayout.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/FunctionPatterns.h"

namespace velmira::decoder {

std::int16_t DecodeSampledModules(DecodeContext& c, bool correct, bool trustedFormat) {
    InStage(DecodeStage::ReadFormatInformation, [&] { ReadFormatInformation(c); });
    InStage(DecodeStage::KeepSampledModules, [&] { KeepSampledModules(c); });
    if (correct) {
        InStage(DecodeStage::CorrectFormatInformation, [&] { CorrectFormatInformation(c); });
    } else if (trustedFormat) {
        InStage(DecodeStage::CheckFormatInformation, [&] { (void)TrustedFormat(c); });
    }
    InStage(DecodeStage::MarkFunctionPatterns, [&] { MarkFunctionPatterns(c, c.Version); });
    InStage(DecodeStage::BuildBlockLayout, [&] { BuildBlockLayout(c, c.Version, c.EcLevel); });
    InStage(DecodeStage::ReadCodewords, [&] { ReadCodewords(c); });
    InStage(DecodeStage::CheckIntegrity, [&] { CheckIntegrity(c); });
    if (correct) InStage(DecodeStage::CorrectCodewords, [&] { CorrectCodewords(c); });
    InStage(DecodeStage::BuildBitStream, [&] { BuildBitStream(c); });
    return InStage(DecodeStage::DecodeSegments, [&] { return DecodeSegments(c).Value(); });
}

void PlaceRead(SymbolRead& r, const SampledSymbol& symbol) {
    r.Type = symbol.Type;
    r.Corners = symbol.Corners;
    r.Orientation = symbol.Orientation;
    r.Mirrored = symbol.Mirrored;
    r.Reversed = symbol.Reversed;
    r.Locator = symbol.Locator;
    r.Sampling = symbol.Sampling;
}

SymbolRead ReadOfContext(const DecodeContext& c, std::int16_t result) {
    SymbolRead r;
    r.Result = result;
    r.DecodedText = c.DecodedText;
    r.Version = c.Version.Value();
    r.Width = c.SymbolSize.Value();
    r.Height = c.SymbolHeight.Value();
    r.EcLevel = LevelOfName(c.EcLevel);
    r.MaskPattern = c.MaskPattern.Value();
    r.Integrity = c.Integrity;
    r.Segments = c.Segments;
    r.BytesReadIn = c.BytesReadIn;
    r.UnknownEci = c.UnknownEci;
    r.Append = c.Append;
    r.ModulePitchX = c.ModulePitchX;
    r.ModulePitchY = c.ModulePitchY;
    r.SampledModules = c.SampledModules;
    return r;
}

bool RefusedCodewords(const DecodeError& error) {
    return error.Kind() == DecodeErrorKind::Damaged &&
           error.Stage() == DecodeStage::CorrectCodewords;
}

std::optional<SymbolRead> UnverifiedReadOfContext(DecodeContext& c) {
    // CorrectCodewords refuses before it changes a codeword: the stream is the symbol's as
    // sampled.
    std::int16_t result = 0;
    try {
        InStage(DecodeStage::BuildBitStream, [&] { BuildBitStream(c); });
        result = InStage(DecodeStage::DecodeSegments, [&] { return DecodeSegments(c).Value(); });
    } catch (const DecodeError&) {
        return std::nullopt;
    }
    SymbolRead r = ReadOfContext(c, result);
    MarkUnverified(r);
    return r;
}

DecodeWorkspace::DecodeWorkspace() : stages_(std::make_unique<DecodeContext>()) {}

DecodeWorkspace::~DecodeWorkspace() = default;

DecodeResult DecodeSymbol(const SampledSymbol& symbol, const DecodeSettings& settings) {
    DecodeWorkspace workspace;
    return DecodeSymbol(symbol, settings, workspace);
}

DecodeResult DecodeSymbol(const SampledSymbol& symbol, const DecodeSettings& settings,
                          DecodeWorkspace& workspace) {
    // The stages run over the workspace's context, which keeps only its resources
    // (converters, module maps) from one call to the next: every result is set afresh.
    DecodeContext& c = *workspace.stages_;
    if (symbol.Type == SymbolType::MicroQr) return DecodeMicroQr(symbol, settings, c);
    if (symbol.Type == SymbolType::Rmqr) return DecodeRmqr(symbol, settings, c);
    c.Text = settings.Text;
    c.ModuleMatrix = symbol.Modules;
    c.SymbolSize = c.SymbolHeight = Int16(symbol.Size);
    c.Version = Div(c.SymbolSize - 17, Int16(4));
    c.ModulePitchX = symbol.ModulePitchX;
    c.ModulePitchY = symbol.ModulePitchY;
    c.EcLevel.clear();
    c.MaskPattern = Int16(0);
    c.Integrity = IntegrityReport{};
    c.Segments.clear();
    std::int16_t result = 0;
    try {
        result = DecodeSampledModules(c, settings.Correct, settings.TrustedFormat);
    } catch (const DecodeError& e) {
        SymbolFailure failure{e, c.Version.Value(), std::nullopt, c.Integrity, std::nullopt};
        if (!c.EcLevel.empty()) failure.EcLevel = LevelOfName(c.EcLevel);
        if (settings.Correct && RefusedCodewords(e)) {
            failure.Unverified = UnverifiedReadOfContext(c);
            if (failure.Unverified) PlaceRead(*failure.Unverified, symbol);
        }
        return failure;
    }
    SymbolRead r = ReadOfContext(c, result);
    r.State = StateOf(r.Integrity, settings.Correct);
    PlaceRead(r, symbol);
    return r;
}

}  // namespace velmira::decoder

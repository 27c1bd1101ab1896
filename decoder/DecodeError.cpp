#include "decoder/DecodeError.h"

namespace velmira::decoder {

std::string_view KindName(DecodeErrorKind kind) {
    switch (kind) {
        case DecodeErrorKind::File:
            return "file";
        case DecodeErrorKind::Overflow:
            return "overflow";
        case DecodeErrorKind::Index:
            return "index";
        case DecodeErrorKind::EmptyArray:
            return "empty-array";
        case DecodeErrorKind::InsufficientBits:
            return "insufficient-bits";
        case DecodeErrorKind::NoLayout:
            return "no-layout";
        case DecodeErrorKind::Damaged:
            return "damaged";
        case DecodeErrorKind::NoFinder:
            return "no-finder";
        case DecodeErrorKind::UndefinedCharacter:
            return "undefined-character";
    }
    return "unknown";
}

std::string FillIn(std::string_view text, std::span<const std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        if (text[i] == '%' && n < args.size()) {
            out.append(args[n]);
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

std::string Filled(const std::string& text, const std::vector<std::string>& args) {
    const std::vector<std::string_view> words(args.begin(), args.end());
    return FillIn(text, words);
}

}  // namespace

DecodeError::DecodeError(DecodeErrorKind kind, std::string detail)
    : DecodeError(kind, std::move(detail), {}) {}

DecodeError::DecodeError(DecodeErrorKind kind, std::string text, std::vector<std::string> args)
    : std::runtime_error(std::string(KindName(kind)) + ": " + Filled(text, args)),
      kind_(kind),
      detail_(Filled(text, args)),
      text_(std::move(text)),
      args_(std::move(args)) {}

void DecodeError::SetStage(DecodeStage stage) {
    if (stage_ == DecodeStage::None) stage_ = stage;
}

std::string_view StageName(DecodeStage stage) {
    switch (stage) {
        case DecodeStage::None:
            return "";
        case DecodeStage::ReadBitmap:
            return "ReadBitmap";
        case DecodeStage::ReadPixels:
            return "ReadPixels";
        case DecodeStage::LocateSymbol:
            return "LocateSymbol";
        case DecodeStage::SampleModules:
            return "SampleModules";
        case DecodeStage::LocateScaledSymbol:
            return "LocateScaledSymbol";
        case DecodeStage::SampleScaledModules:
            return "SampleScaledModules";
        case DecodeStage::ReadLuminance:
            return "ReadLuminance";
        case DecodeStage::GroupFinders:
            return "GroupFinders";
        case DecodeStage::ChooseModuleCount:
            return "ChooseModuleCount";
        case DecodeStage::ReadAnywhere:
            return "ReadAnywhere";
        case DecodeStage::ReadFormatInformation:
            return "ReadFormatInformation";
        case DecodeStage::KeepSampledModules:
            return "KeepSampledModules";
        case DecodeStage::CorrectFormatInformation:
            return "CorrectFormatInformation";
        case DecodeStage::CheckFormatInformation:
            return "CheckFormatInformation";
        case DecodeStage::MarkFunctionPatterns:
            return "MarkFunctionPatterns";
        case DecodeStage::BuildBlockLayout:
            return "BuildBlockLayout";
        case DecodeStage::ReadCodewords:
            return "ReadCodewords";
        case DecodeStage::CheckIntegrity:
            return "CheckIntegrity";
        case DecodeStage::CorrectCodewords:
            return "CorrectCodewords";
        case DecodeStage::BuildBitStream:
            return "BuildBitStream";
        case DecodeStage::DecodeSegments:
            return "DecodeSegments";
    }
    return "";
}

bool LooksForSymbol(DecodeStage stage) {
    switch (stage) {
        case DecodeStage::LocateSymbol:
        case DecodeStage::SampleModules:
        case DecodeStage::LocateScaledSymbol:
        case DecodeStage::SampleScaledModules:
        case DecodeStage::ReadLuminance:
        case DecodeStage::GroupFinders:
        case DecodeStage::ReadAnywhere:
            return true;
        default:
            return false;
    }
}

}  // namespace velmira::decoder

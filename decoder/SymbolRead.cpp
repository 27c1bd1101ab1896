#include "decoder/SymbolRead.h"

#include <string>
#include <utility>

namespace velmira::decoder {

std::string_view LevelName(ErrorCorrectionLevel level) {
    switch (level) {
        case ErrorCorrectionLevel::L:
            return "L";
        case ErrorCorrectionLevel::M:
            return "M";
        case ErrorCorrectionLevel::Q:
            return "Q";
        case ErrorCorrectionLevel::H:
            return "H";
    }
    return "L";
}

ErrorCorrectionLevel LevelOfName(std::string_view name) {
    if (name == "M") return ErrorCorrectionLevel::M;
    if (name == "Q") return ErrorCorrectionLevel::Q;
    if (name == "H") return ErrorCorrectionLevel::H;
    return ErrorCorrectionLevel::L;
}

std::string_view ReadStateName(ReadState state) {
    switch (state) {
        case ReadState::Intact:
            return "intact";
        case ReadState::Corrected:
            return "corrected";
        case ReadState::Damaged:
            return "damaged";
    }
    return "damaged";
}

ReadState StateOf(const IntegrityReport& integrity, bool correct) {
    const IntegrityReport& r = integrity;
    if (!r.Checked) return ReadState::Damaged;
    if (r.Intact) return ReadState::Intact;
    // Corrections made under another format than the read's belong to other codewords.
    if (correct && r.Correctable && (!r.FormatCorrectable || r.FormatCorrected)) {
        return ReadState::Corrected;
    }
    return ReadState::Damaged;
}

void MarkUnverified(SymbolRead& read) {
    read.State = ReadState::Damaged;
    read.UnverifiedText = std::move(read.DecodedText);
    read.DecodedText.clear();
}

std::string_view SymbolTypeName(SymbolType type) {
    switch (type) {
        case SymbolType::QrCode:
            return "QR";
        case SymbolType::MicroQr:
            return "MicroQR";
        case SymbolType::Rmqr:
            return "rMQR";
    }
    return "QR";
}

std::string VersionName(SymbolType type, int version, int width, int height) {
    switch (type) {
        case SymbolType::QrCode:
            break;
        case SymbolType::MicroQr:
            return "M" + std::to_string(version);
        case SymbolType::Rmqr:
            return "R" + std::to_string(height) + "x" + std::to_string(width);
    }
    return std::to_string(version);
}

std::string_view LocatorName(LocatorKind locator) {
    switch (locator) {
        case LocatorKind::Exact:
            return "exact";
        case LocatorKind::Anywhere:
            return "anywhere";
        case LocatorKind::Photo:
            return "photo";
    }
    return "exact";
}

std::string_view SamplingName(SamplingKind sampling) {
    switch (sampling) {
        case SamplingKind::Exact:
            return "exact";
        case SamplingKind::Scaled:
            return "scaled";
        case SamplingKind::Anywhere:
            return "anywhere";
        case SamplingKind::Perspective:
            return "perspective";
    }
    return "exact";
}

}  // namespace velmira::decoder

#include "decoder/SymbolRead.h"

#include <string>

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

#include "decoder/SymbolRead.h"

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

std::string_view LocatorName(LocatorKind locator) {
    return locator == LocatorKind::Exact ? "exact" : "anywhere";
}

std::string_view SamplingName(SamplingKind sampling) {
    switch (sampling) {
        case SamplingKind::Exact:
            return "exact";
        case SamplingKind::Scaled:
            return "scaled";
        case SamplingKind::Anywhere:
            return "anywhere";
    }
    return "exact";
}

}  // namespace velmira::decoder

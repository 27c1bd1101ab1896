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

DecodeError::DecodeError(DecodeErrorKind kind, std::string detail)
    : std::runtime_error(std::string(KindName(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

void DecodeError::SetStage(std::string stage) {
    if (stage_.empty()) stage_ = std::move(stage);
}

}  // namespace velmira::decoder

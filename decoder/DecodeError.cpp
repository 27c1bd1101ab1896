#include "decoder/DecodeError.h"

#include "decoder/CheckedInt.h"

namespace velmira {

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
        case DecodeErrorKind::NoFinder:
            return "no-finder";
    }
    return "unknown";
}

DecodeError::DecodeError(DecodeErrorKind kind, std::string detail)
    : std::runtime_error(std::string(KindName(kind)) + ": " + detail),
      kind_(kind),
      detail_(std::move(detail)) {}

void ThrowOverflow(long long value, int bits) {
    throw DecodeError(DecodeErrorKind::Overflow, std::to_string(value) + " does not fit in " +
                                                     std::to_string(bits) + " signed bits");
}

void DecodeError::SetStage(std::string stage) {
    if (stage_.empty()) stage_ = std::move(stage);
}

}  // namespace velmira

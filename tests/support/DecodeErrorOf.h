#pragma once

#include <functional>
#include <optional>

#include "decoder/DecodeError.h"

namespace velmira::testing {

// The DecodeError that f raises, or none.
inline std::optional<decoder::DecodeError> ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const decoder::DecodeError& e) {
        return e;
    }
    return std::nullopt;
}

// Its kind, or none when f raises no DecodeError.
inline std::optional<decoder::DecodeErrorKind> KindOf(const std::function<void()>& f) {
    const std::optional<decoder::DecodeError> e = ErrorOf(f);
    if (!e) return std::nullopt;
    return e->Kind();
}

}  // namespace velmira::testing

#pragma once

#include <compare>
#include <cstdint>
#include <limits>

#include "decoder/DecodeError.h"

namespace velmira::decoder {

// Kept out of line so that the checked operations stay small enough to inline.
[[noreturn]] void ThrowOverflow(long long value, int bits);

// A signed integer of fixed width whose +, - and * fail with an overflow error instead of
// wrapping. The decoder's arithmetic is 16-bit throughout, so a picture or a count field
// too large for that range fails loudly where it would otherwise silently wrap.
template <typename T>
class Checked {
public:
    constexpr Checked() = default;
    // Implicit, so that literals and wider intermediate values read naturally; a value
    // outside T's range is an overflow.
    constexpr Checked(long long v) : v_(Narrow(v)) {}  // NOLINT(google-explicit-constructor)

    constexpr T Value() const { return v_; }
    constexpr explicit operator T() const { return v_; }

    friend constexpr Checked operator+(Checked a, Checked b) { return Checked(Wide(a) + Wide(b)); }
    friend constexpr Checked operator-(Checked a, Checked b) { return Checked(Wide(a) - Wide(b)); }
    friend constexpr Checked operator*(Checked a, Checked b) { return Checked(Wide(a) * Wide(b)); }
    constexpr Checked operator-() const { return Checked(-Wide(*this)); }
    constexpr Checked& operator+=(Checked b) { return *this = *this + b; }
    constexpr Checked& operator-=(Checked b) { return *this = *this - b; }
    constexpr Checked& operator*=(Checked b) { return *this = *this * b; }
    constexpr Checked& operator++() { return *this += 1; }
    constexpr Checked& operator--() { return *this -= 1; }

    friend constexpr bool operator==(Checked a, Checked b) = default;
    friend constexpr auto operator<=>(Checked a, Checked b) = default;

private:
    static constexpr long long Wide(Checked c) { return c.v_; }
    static constexpr T Narrow(long long v) {
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
            ThrowOverflow(v, static_cast<int>(sizeof(T) * 8));
        }
        return static_cast<T>(v);
    }

    T v_ = 0;
};

using Int16 = Checked<std::int16_t>;
using Int32 = Checked<std::int32_t>;

// Integer quotient and remainder ("div" and "mod"); the remainder takes the sign of the
// dividend, as the size checks of the symbol locator rely on.
template <typename T>
constexpr Checked<T> Div(Checked<T> a, Checked<T> b) {
    if (b.Value() == 0) throw DecodeError(DecodeErrorKind::Overflow, "division by zero");
    return Checked<T>(static_cast<long long>(a.Value()) / b.Value());
}
template <typename T>
constexpr Checked<T> Mod(Checked<T> a, Checked<T> b) {
    if (b.Value() == 0) throw DecodeError(DecodeErrorKind::Overflow, "division by zero");
    return Checked<T>(static_cast<long long>(a.Value()) % b.Value());
}

}  // namespace velmira::decoder

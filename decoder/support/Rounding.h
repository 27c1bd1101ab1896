#pragma once

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The real quotient a / b rounded to the nearest integer, a tie going to the even neighbour
// (9 / 2 gives 4, 11 / 2 gives 6). Exact: no floating point is involved.
constexpr Int16 RoundedQuotient(Int16 a, Int16 b) {
    long long n = a.Value();
    long long d = b.Value();
    if (d == 0) throw DecodeError(DecodeErrorKind::Overflow, "division by zero");
    if (d < 0) {
        n = -n;
        d = -d;
    }
    long long q = n / d;
    long long r = n % d;
    if (r < 0) {  // floor the quotient so that 0 <= r < d
        q -= 1;
        r += d;
    }
    if (2 * r > d || (2 * r == d && q % 2 != 0)) q += 1;
    return Int16(q);
}

}  // namespace velmira::decoder

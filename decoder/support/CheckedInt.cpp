/*
 * Reports a value that failed the narrowing test, such as 40000 for 16 bits, as an Overflow error.
 */
#include "decoder/support/CheckedInt.h"

#include <string>

namespace velmira::decoder {

void ThrowOverflow(long long value, int bits) {
    throw DecodeError(DecodeErrorKind::Overflow, std::to_string(value) + " does not fit in " +
                                                     std::to_string(bits) + " signed bits");
}

}  // namespace velmira::decoder

/*
 * Builds the index and dimension errors of the checked containers out of line, leaving only the
 * test and a call in the header's templates. None of these functions returns, so the caller's
 * access after a failed test is never reached.
 */
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder::detail {

void ThrowEmptyDimension(long long first, long long second) {
    throw DecodeError(DecodeErrorKind::EmptyArray, "array of " + std::to_string(first) + " × " +
                                                       std::to_string(second) + " elements");
}

void ThrowIndex(long long index, long long size) {
    // For an empty array the range reads 0..-1.
    throw DecodeError(DecodeErrorKind::Index,
                      "index " + std::to_string(index) + " outside 0.." + std::to_string(size - 1));
}

void ThrowIndex2D(long long x, long long y, long long width, long long height) {
    throw DecodeError(DecodeErrorKind::Index,
                      "index (" + std::to_string(x) + ", " + std::to_string(y) + ") outside " +
                          std::to_string(width) + " × " + std::to_string(height));
}

}  // namespace velmira::decoder::detail

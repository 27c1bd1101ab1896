#include "decoder/support/CheckedArray.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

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

namespace {

// The size of a large page on x86-64 and most other systems that have them.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes) {
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    if (rounded < bytes) throw std::bad_alloc();
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (p == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: where large pages are off or used up the memory is backed as usual.
    ::madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

void DeallocateLarge(void* p) noexcept {
    std::free(p);
}

}  // namespace velmira::decoder::detail

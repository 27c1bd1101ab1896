#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

namespace detail {
[[noreturn]] void ThrowEmptyDimension(long long first, long long second);
[[noreturn]] void ThrowIndex(long long index, long long size);
[[noreturn]] void ThrowIndex2D(long long x, long long y, long long width, long long height);

// Grids of this many bytes and more, a picture's levels or mask, are placed on memory that the
// system may back with large pages: a picture of 48 megapixels then costs a few hundred page
// faults where it cost tens of thousands.
inline constexpr std::size_t kLargeGrid = std::size_t{4} << 20;
void* AllocateLarge(std::size_t bytes);
void DeallocateLarge(void* p) noexcept;

// The standard allocator, except that an element made without a value is default-initialised
// (a grid of bytes about to be overwritten is not filled with zeros first), and that a large
// grid goes on memory for large pages.
template <typename T>
struct DefaultInitAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeGrid) return std::allocator<T>::allocate(n);
        return static_cast<T*>(AllocateLarge(bytes));
    }
    void deallocate(T* p, std::size_t n) {
        if (n * sizeof(T) < kLargeGrid) {
            std::allocator<T>::deallocate(p, n);
        } else {
            DeallocateLarge(p);
        }
    }

    template <typename U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        std::construct_at(p, std::forward<Args>(args)...);
    }
};
}  // namespace detail

// A one-dimensional array indexed from 0 whose every access is tested. Resizing keeps the
// storage it already has, so a decoder that runs again on a symbol of the same size does not
// allocate.
template <typename T>
class CheckedArray {
public:
    CheckedArray() = default;

    // Replaces the contents with `size` elements of `fill`; a size below 1 is refused.
    void Reset(long long size, T fill = T{}) {
        if (size < 1) detail::ThrowEmptyDimension(size, 1);
        data_.assign(static_cast<std::size_t>(size), fill);
    }

    T& At(Int16 i) { return data_[Check(i.Value())]; }
    const T& At(Int16 i) const { return data_[Check(i.Value())]; }
    T& operator[](Int16 i) { return At(i); }
    const T& operator[](Int16 i) const { return At(i); }

    long long Size() const { return static_cast<long long>(data_.size()); }
    std::span<const T> Elements() const { return data_; }

private:
    std::size_t Check(long long i) const {
        if (i < 0 || i >= Size()) detail::ThrowIndex(i, Size());
        return static_cast<std::size_t>(i);
    }

    std::vector<T> data_;
};

// A two-dimensional array indexed (x, y) from 0, x the column and y the row, stored row by
// row. Every access through At is tested; Row hands out one checked row for loops that have
// already proved their x range.
template <typename T>
class Grid2D {
public:
    Grid2D() = default;
    // Copied as a block, as the standard allocator's vectors are: one of another allocator
    // would be copied element by element.
    Grid2D(const Grid2D& other) : width_(other.width_), height_(other.height_) {
        data_.resize(other.data_.size());
        std::copy(other.data_.begin(), other.data_.end(), data_.begin());
    }
    Grid2D& operator=(const Grid2D& other) {
        if (this != &other) {
            width_ = other.width_;
            height_ = other.height_;
            if (other.data_.size() > data_.capacity()) data_ = {};
            data_.resize(other.data_.size());
            std::copy(other.data_.begin(), other.data_.end(), data_.begin());
        }
        return *this;
    }
    Grid2D(Grid2D&&) noexcept = default;
    Grid2D& operator=(Grid2D&&) noexcept = default;

    // Replaces the contents with width × height elements of `fill`; an empty or negative
    // dimension is refused.
    void Reset(long long width, long long height, T fill = T{}) {
        ResetForOverwrite(width, height);
        std::fill(data_.begin(), data_.end(), fill);
    }

    // The same shape without filling, for a stage that writes every element before anything
    // reads one: a picture's mask is not written twice.
    void ResetForOverwrite(long long width, long long height) {
        if (width < 1 || height < 1) detail::ThrowEmptyDimension(width, height);
        width_ = width;
        height_ = height;
        const auto count = static_cast<std::size_t>(width * height);
        // Growing past the storage, the old elements are dropped rather than copied over.
        if (count > data_.capacity()) data_ = {};
        if (data_.size() != count) data_.resize(count);
    }

    T& At(Int16 x, Int16 y) { return data_[Offset(x.Value(), y.Value())]; }
    const T& At(Int16 x, Int16 y) const { return data_[Offset(x.Value(), y.Value())]; }
    T& operator()(Int16 x, Int16 y) { return At(x, y); }
    const T& operator()(Int16 x, Int16 y) const { return At(x, y); }

    std::span<T> Row(long long y) {
        return {data_.data() + Offset(0, y), static_cast<std::size_t>(width_)};
    }
    std::span<const T> Row(long long y) const {
        return {data_.data() + Offset(0, y), static_cast<std::size_t>(width_)};
    }

    long long Width() const { return width_; }
    long long Height() const { return height_; }

private:
    std::size_t Offset(long long x, long long y) const {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) {
            detail::ThrowIndex2D(x, y, width_, height_);
        }
        return static_cast<std::size_t>(y * width_ + x);
    }

    long long width_ = 0;
    long long height_ = 0;
    std::vector<T, detail::DefaultInitAllocator<T>> data_;
};

}  // namespace velmira::decoder

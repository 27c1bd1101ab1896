#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "decoder/support/CheckedArray.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The stored pixel rows of a BMP file, indexed (byte within row, stored row), stored row 0
// being the bottom of the picture. A view into the file's bytes: it is valid while
// ReadBitmap runs and is dropped when the stage ends. The last stored row may lack its
// padding, so it is only as long as the bytes that remain.
class BmpRows {
public:
    BmpRows() = default;
    BmpRows(const std::uint8_t* data, std::size_t size, std::int32_t stride, std::int32_t rows)
        : data_(data), size_(size), stride_(stride), rows_(rows) {}

    std::uint8_t At(Int32 i, Int32 j) const {
        const auto row = Row(j.Value());
        if (i.Value() < 0 || static_cast<std::size_t>(i.Value()) >= row.size()) {
            detail::ThrowIndex2D(i.Value(), j.Value(), stride_, rows_);
        }
        return row[static_cast<std::size_t>(i.Value())];
    }
    // One stored row whole, for the binarizer's single pass.
    std::span<const std::uint8_t> Row(std::int32_t j) const {
        if (j < 0 || j >= rows_) detail::ThrowIndex2D(0, j, stride_, rows_);
        const std::size_t start = static_cast<std::size_t>(j) * static_cast<std::size_t>(stride_);
        const std::size_t length = start + stride_ <= size_ ? stride_ : size_ - start;
        return {data_ + start, length};
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::int32_t stride_ = 0;
    std::int32_t rows_ = 0;
};

}  // namespace velmira::decoder

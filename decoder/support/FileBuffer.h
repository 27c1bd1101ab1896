#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <span>

namespace velmira::decoder {

// The bytes of one bitmap file, in memory that starts on a page boundary. The kernel copies a
// file fastest into memory aligned like the file's own pages; a plain vector starts a few
// bytes into its page, and on some processors that alone makes the read several times slower.
// The storage is kept from one file to the next and grows only when a larger file comes.
class FileBuffer {
public:
    static constexpr std::size_t kAlignment = 4096;

    std::uint8_t* Data() { return data_.get(); }
    const std::uint8_t* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    std::span<const std::uint8_t> Bytes() const { return {data_.get(), size_}; }

    // Makes room for `size` bytes, keeping the bytes already there; new bytes are not cleared,
    // since every caller fills them.
    void Resize(std::size_t size) {
        if (size > capacity_) {
            const std::size_t capacity = std::max(size, capacity_ + capacity_ / 2);
            Storage grown(static_cast<std::uint8_t*>(
                ::operator new (capacity, std::align_val_t{kAlignment})));
            if (size_ != 0) std::memcpy(grown.get(), data_.get(), size_);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        size_ = size;
    }

    // Gives the storage back.
    void Release() {
        data_.reset();
        size_ = 0;
        capacity_ = 0;
    }

private:
    struct Free {
        void operator()(std::uint8_t* p) const {
            ::operator delete (p, std::align_val_t{kAlignment});
        }
    };
    using Storage = std::unique_ptr<std::uint8_t[], Free>;

    Storage data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace velmira::decoder

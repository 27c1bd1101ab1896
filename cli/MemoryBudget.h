#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace velmira::cli {

// The most bytes of one picture file or stream that are read: no picture the decoder can
// read needs more, and a stream without end (/dev/zero) stops here.
inline constexpr std::uint64_t kLargestPictureFile = std::uint64_t{1} << 30;

// The memory that the workers' pictures in flight may take together. A worker takes what its
// picture will cost before decoding it, waiting while others hold the budget, and gives it
// back when the picture is done.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    // What one picture holds of the budget, given back when it ends.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();

    private:
        friend class MemoryBudget;
        Hold(MemoryBudget* budget, std::uint64_t bytes) : budget_(budget), bytes_(bytes) {}
        MemoryBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
    };

    std::uint64_t Limit() const { return limit_; }
    // Waits until `bytes` fit beside what is held. `bytes` must be at most Limit(): a larger
    // picture could never start.
    Hold Take(std::uint64_t bytes);

private:
    void GiveBack(std::uint64_t bytes);

    const std::uint64_t limit_;
    std::mutex lock_;
    std::condition_variable released_;
    std::uint64_t held_ = 0;
};

// A quarter of the machine's physical memory, and no more than 4 GiB.
std::uint64_t DefaultMemoryLimit();

// 1234567 as "1,234,567", for sizes a person reads.
std::string Grouped(std::uint64_t value);

}  // namespace velmira::cli

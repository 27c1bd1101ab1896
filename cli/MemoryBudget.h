#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "decoder/support/Grouped.h"

namespace velmira::cli {

// The most bytes of one picture file or stream that are read: no picture the decoder can
// read needs more, and a stream without end (/dev/zero) stops here.
inline constexpr std::uint64_t kLargestPictureFile = std::uint64_t{1} << 30;

// The memory that the workers' files in flight may take together: each file's bytes as they
// are read, then the picture decoded from them. A worker takes what its file will cost before
// the memory is used, waiting while others hold the budget, and gives it back when the file
// is done.
//
// A file grows its share as it goes, and two files that each waited for more while holding
// some could wait on each other for ever. So only one waits while holding: the one in the
// waiting place. Any other that would wait while holding gives everything back, and asks
// again for all it needs while holding nothing; while the place's holder waits, nobody else
// is given anything.
class MemoryBudget {
public:
    explicit MemoryBudget(std::uint64_t limit) : limit_(limit) {}

    // What one file holds of the budget, given back when it ends.
    class Hold {
    public:
        Hold() = default;
        Hold(Hold&& other) noexcept;
        Hold& operator=(Hold&& other) noexcept;
        ~Hold();

    private:
        friend class MemoryBudget;
        MemoryBudget* budget_ = nullptr;
        std::uint64_t bytes_ = 0;
        bool place_ = false;  // it has the waiting place
        bool kept_ = false;   // held to the end of the batch
    };

    enum class Growth {
        Grown,
        // It would have to wait while holding, and another has the waiting place: give the
        // hold back and grow it again from nothing.
        WouldWaitHolding,
        // More than the budget can ever give, with what is kept to the end of the batch.
        NeverFits,
    };

    std::uint64_t Limit() const { return limit_; }
    // What is held to the end of the batch (standard input, read once), which no file gets.
    std::uint64_t Kept();

    // Makes `hold` hold `bytes` (nothing when it holds as much already), waiting while they do
    // not fit beside what the others hold.
    Growth Grow(Hold& hold, std::uint64_t bytes);
    // Grow, where `bytes` fit beside what the others hold without waiting; false, and
    // nothing changed, where they do not.
    bool GrowNow(Hold& hold, std::uint64_t bytes);
    // Gives `hold`, which holds nothing yet, the waiting place until it ends or leaves it,
    // waiting while another has it: for a stream, which cannot be read again.
    void TakePlace(Hold& hold);
    void LeavePlace(Hold& hold);
    // What `hold` holds stays held to the end of the batch.
    void Keep(Hold& hold);

private:
    void GiveBack(Hold& hold);

    const std::uint64_t limit_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::uint64_t held_ = 0;
    std::uint64_t kept_ = 0;
    bool placeTaken_ = false;
    bool placeWaiting_ = false;  // its holder waits to grow
};

// A quarter of the machine's physical memory, and no more than 4 GiB.
std::uint64_t DefaultMemoryLimit();

using decoder::Grouped;

}  // namespace velmira::cli

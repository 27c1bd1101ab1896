#include "cli/MemoryBudget.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace velmira::cli {

namespace {

constexpr std::uint64_t kMostByDefault = std::uint64_t{4} << 30;
// When the system does not say how much memory it has.
constexpr std::uint64_t kAssumedPhysicalMemory = std::uint64_t{4} << 30;

}  // namespace

MemoryBudget::Hold::Hold(Hold&& other) noexcept
    : budget_(std::exchange(other.budget_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      place_(std::exchange(other.place_, false)),
      kept_(std::exchange(other.kept_, false)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        if (budget_) budget_->GiveBack(*this);
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        place_ = std::exchange(other.place_, false);
        kept_ = std::exchange(other.kept_, false);
    }
    return *this;
}

MemoryBudget::Hold::~Hold() {
    if (budget_) budget_->GiveBack(*this);
}

std::uint64_t MemoryBudget::Kept() {
    const std::scoped_lock lock(lock_);
    return kept_;
}

MemoryBudget::Growth MemoryBudget::Grow(Hold& hold, std::uint64_t bytes) {
    if (bytes <= hold.bytes_) return Growth::Grown;
    std::unique_lock lock(lock_);
    const std::uint64_t more = bytes - hold.bytes_;
    const auto neverFits = [&] { return kept_ > limit_ || bytes > limit_ - kept_; };
    const auto fits = [&] { return held_ + more <= limit_ && (hold.place_ || !placeWaiting_); };
    if (neverFits()) return Growth::NeverFits;
    if (!fits()) {
        // Waiting while holding: only in the waiting place, for as long as the wait lasts.
        const bool borrowed = hold.bytes_ > 0 && !hold.place_;
        if (borrowed) {
            if (placeTaken_) return Growth::WouldWaitHolding;
            placeTaken_ = hold.place_ = true;
        }
        placeWaiting_ = placeWaiting_ || hold.place_;
        changed_.wait(lock, [&] { return fits() || neverFits(); });
        if (hold.place_) placeWaiting_ = false;
        if (borrowed) placeTaken_ = hold.place_ = false;
        // Those who waited for the place's holder to be served may go on.
        changed_.notify_all();
        if (neverFits()) return Growth::NeverFits;
    }
    held_ += more;
    hold.budget_ = this;
    hold.bytes_ = bytes;
    return Growth::Grown;
}

bool MemoryBudget::GrowNow(Hold& hold, std::uint64_t bytes) {
    if (bytes <= hold.bytes_) return true;
    const std::scoped_lock lock(lock_);
    const std::uint64_t more = bytes - hold.bytes_;
    if (kept_ > limit_ || bytes > limit_ - kept_ || held_ + more > limit_) return false;
    if (placeWaiting_ && !hold.place_) return false;
    held_ += more;
    hold.budget_ = this;
    hold.bytes_ = bytes;
    return true;
}

void MemoryBudget::TakePlace(Hold& hold) {
    std::unique_lock lock(lock_);
    changed_.wait(lock, [&] { return !placeTaken_; });
    placeTaken_ = hold.place_ = true;
    hold.budget_ = this;
}

void MemoryBudget::LeavePlace(Hold& hold) {
    {
        const std::scoped_lock lock(lock_);
        if (!hold.place_) return;
        placeTaken_ = hold.place_ = false;
    }
    changed_.notify_all();
}

void MemoryBudget::Keep(Hold& hold) {
    const std::scoped_lock lock(lock_);
    if (hold.kept_) return;
    hold.kept_ = true;
    kept_ += hold.bytes_;
}

void MemoryBudget::GiveBack(Hold& hold) {
    {
        const std::scoped_lock lock(lock_);
        held_ -= hold.bytes_;
        if (hold.kept_) kept_ -= hold.bytes_;
        if (hold.place_) placeTaken_ = false;
        hold.bytes_ = 0;
        hold.place_ = hold.kept_ = false;
    }
    // Any waiting worker may fit now, not only the first.
    changed_.notify_all();
}

std::uint64_t DefaultMemoryLimit() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    const std::uint64_t physical =
        pages > 0 && pageSize > 0
            ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize)
            : kAssumedPhysicalMemory;
    return std::min(physical / 4, kMostByDefault);
}

}  // namespace velmira::cli

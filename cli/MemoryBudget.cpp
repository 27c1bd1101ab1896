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
    : budget_(std::exchange(other.budget_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

MemoryBudget::Hold& MemoryBudget::Hold::operator=(Hold&& other) noexcept {
    if (this != &other) {
        if (budget_) budget_->GiveBack(bytes_);
        budget_ = std::exchange(other.budget_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

MemoryBudget::Hold::~Hold() {
    if (budget_) budget_->GiveBack(bytes_);
}

MemoryBudget::Hold MemoryBudget::Take(std::uint64_t bytes) {
    std::unique_lock lock(lock_);
    released_.wait(lock, [&] { return held_ + bytes <= limit_; });
    held_ += bytes;
    return Hold(this, bytes);
}

void MemoryBudget::GiveBack(std::uint64_t bytes) {
    {
        const std::scoped_lock lock(lock_);
        held_ -= bytes;
    }
    // Any waiting worker may fit now, not only the first.
    released_.notify_all();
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

std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

}  // namespace velmira::cli

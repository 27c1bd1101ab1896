#pragma once

#include <concepts>
#include <string>

namespace velmira::decoder {

// The digits of `magnitude` in groups of three, "-" before them when `negative`.
std::string GroupedDigits(unsigned long long magnitude, bool negative);

// A number as a person reads it, its digits in groups of three: 10,923 and -1,500,000.
template <std::integral Number>
std::string Grouped(Number n) {
    const bool negative = n < 0;
    // The magnitude as unsigned, so that the most negative value has one too.
    const auto value = static_cast<unsigned long long>(n);
    return GroupedDigits(negative ? 0ULL - value : value, negative);
}

}  // namespace velmira::decoder

#include "decoder/support/Grouped.h"

#include <cstddef>

namespace velmira::decoder {

std::string GroupedDigits(unsigned long long magnitude, bool negative) {
    std::string digits = std::to_string(magnitude);
    for (auto k = static_cast<std::ptrdiff_t>(digits.size()) - 3; k > 0; k -= 3)
        digits.insert(static_cast<std::size_t>(k), 1, ',');
    return negative ? "-" + digits : digits;
}

}  // namespace velmira::decoder

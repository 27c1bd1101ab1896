#include "decoder/locate/DarkPixels.h"

#include <bit>
#include <cstring>

namespace velmira::decoder {

namespace {

// The eight mask values of each byte of packed dark pixels, first pixel first.
struct MaskValues {
    std::int16_t Values[256][8];
};
constexpr MaskValues MakeMaskValues() {
    MaskValues t{};
    for (int byte = 0; byte < 256; ++byte) {
        for (int bit = 0; bit < 8; ++bit)
            t.Values[byte][bit] = static_cast<std::int16_t>((byte >> (7 - bit)) & 1);
    }
    return t;
}
constexpr MaskValues kMaskValues = MakeMaskValues();

}  // namespace

void DarkPixels::Reset(long long width, long long height) {
    width_ = width;
    bits_.ResetForOverwrite((width + 7) / 8, height);
    first_.resize(static_cast<std::size_t>(height));
    last_.resize(static_cast<std::size_t>(height));
    pending_ = true;
}

void DarkPixels::NoteRow(long long y) {
    const std::uint8_t* bits = Row(y);
    const long long bytes = (width_ + 7) / 8;
    long long first = 0;
    while (first < bytes && bits[first] == 0)
        ++first;
    if (first == bytes) {
        first_[static_cast<std::size_t>(y)] = static_cast<std::int32_t>(width_);
        last_[static_cast<std::size_t>(y)] = -1;
        return;
    }
    long long last = bytes - 1;
    while (bits[last] == 0)
        --last;
    first_[static_cast<std::size_t>(y)] =
        static_cast<std::int32_t>(8 * first + std::countl_zero(bits[first]));
    last_[static_cast<std::size_t>(y)] =
        static_cast<std::int32_t>(8 * last + 7 - std::countr_zero(bits[last]));
}

void DarkPixels::MakeMask(Grid2D<std::int16_t>& mask) {
    const long long height = Height();
    mask.ResetForOverwrite(width_, height);
    const long long whole = width_ / 8;
    const long long rest = width_ % 8;
    for (long long y = 0; y < height; ++y) {
        const std::uint8_t* bits = Row(y);
        std::int16_t* row = mask.Row(y).data();
        for (long long k = 0; k < whole; ++k)
            std::memcpy(row + 8 * k, kMaskValues.Values[bits[k]], sizeof kMaskValues.Values[0]);
        if (rest != 0) {
            std::memcpy(row + 8 * whole, kMaskValues.Values[bits[whole]],
                        static_cast<std::size_t>(rest) * sizeof(std::int16_t));
        }
    }
    pending_ = false;
}

}  // namespace velmira::decoder

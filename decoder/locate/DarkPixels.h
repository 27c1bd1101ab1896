#pragma once

#include <cstdint>
#include <vector>

#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The dark pixels of a picture read from rows, packed eight a byte, with each row's first and
// last dark pixel: what the box locators need to reject a page's box, in a sixteenth of the
// memory of their 16-bit mask. The mask is made from them only when a box locator reads
// further (MakeMask).
class DarkPixels {
public:
    // Sized for width × height pixels, nothing written yet; Pending from now on.
    void Reset(long long width, long long height);
    // Row y of `width` pixels: bit 7 of byte 0 the first pixel, 1 dark; bits past the width
    // 0. Also notes the row's first and last dark pixel.
    std::uint8_t* Row(long long y) { return bits_.Row(y).data(); }
    void NoteRow(long long y);

    long long Width() const { return width_; }
    long long Height() const { return bits_.Height(); }
    // The row's first and last dark pixel: Width() and -1 where it has none.
    long long FirstDark(long long y) const { return first_[static_cast<std::size_t>(y)]; }
    long long LastDark(long long y) const { return last_[static_cast<std::size_t>(y)]; }
    bool IsDark(long long x, long long y) const {
        return (bits_.At(static_cast<std::int16_t>(x >> 3), static_cast<std::int16_t>(y)) >>
                (7 - (x & 7))) &
               1;
    }

    // The rows not yet made into a mask.
    bool Pending() const { return pending_; }
    // The 16-bit mask of the designed reader, 1 dark and 0 light; no longer Pending.
    void MakeMask(Grid2D<std::int16_t>& mask);
    void Forget() { pending_ = false; }

private:
    long long width_ = 0;
    Grid2D<std::uint8_t> bits_;
    std::vector<std::int32_t> first_;
    std::vector<std::int32_t> last_;
    bool pending_ = false;
};

}  // namespace velmira::decoder

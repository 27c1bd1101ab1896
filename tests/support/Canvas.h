#pragma once

#include <cstdint>
#include <vector>

#include "picture/PngWriter.h"

namespace velmira::testing {

struct Rgb {
    std::uint8_t R = 255;
    std::uint8_t G = 255;
    std::uint8_t B = 255;

    bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kWhite{255, 255, 255};

// The order in which a BMP file stores its rows: bottom-up with a positive height, as most
// writers do, or top-down with a negative one.
enum class RowOrder { BottomUp, TopDown };

// A test picture's pixels in R G B, (0, 0) the top left, before it becomes a file.
class Canvas {
public:
    Canvas(int width, int height, Rgb fill = kWhite);

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Rgb At(int x, int y) const;
    // Paints one pixel; one outside the canvas is left out, so drawings are clipped.
    void Set(int x, int y, Rgb colour);

    // The 24-bit BMP file the decoder reads: 54-byte headers, rows padded to 4 bytes, B G R.
    std::vector<std::uint8_t> Bmp24(RowOrder order = RowOrder::BottomUp) const;
    // A PNG file through the picture layer's encoder. A grey layout takes each pixel's luma
    // (ITU-R BT.601); 1-bit grey is light from 128 up.
    std::vector<std::uint8_t> Png(const picture::PngLayout& layout = {}) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;  // width × height × 3, rows from the top
};

}  // namespace velmira::testing

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace velmira::testing {

// How ImageMagick resamples a picture it resizes: nearest neighbour ("point"), bilinear
// ("triangle") or bicubic ("catrom").
enum class Resampling { Nearest, Bilinear, Bicubic };
const char* ResamplingName(Resampling resampling);

// The picture of the BMP file `bmp` resized by ImageMagick to `width` × `height` pixels, as a
// PNG file; none when convert fails.
std::optional<std::vector<std::uint8_t>> Resized(const std::vector<std::uint8_t>& bmp, int width,
                                                 int height, Resampling resampling);

}  // namespace velmira::testing

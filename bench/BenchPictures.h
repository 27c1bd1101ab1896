#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/BmpBuilder.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::bench {

// A picture as the general-purpose readers take it: 8-bit grey, row by row from the top.
struct GreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Pixels;
};

// One benchmark picture: a symbol made by libqrencode and filled with data, as a 24-bit BMP
// in memory and on disk, and the same pixels in grey.
struct BenchPicture {
    std::string Name;  // "v40-m4": version and pixels per module
    int Version = 0;
    int ModuleSize = 0;
    std::string Text;  // what the symbol holds
    std::vector<std::uint8_t> Bmp;
    std::string Path;  // the BMP file
    GreyPicture Grey;
};

inline constexpr int kQuietZone = 4;
inline constexpr char kLevel = 'M';

// The longest text made of `unit` repeated and cut that libqrencode fits in `version` at
// `level`: a symbol full of data rather than padding.
std::string FillingText(std::string_view unit, int version, char level);

// The same pixels in grey, from a 24-bit BMP file (bottom-up rows, 54-byte headers).
GreyPicture GreyFromBmp(const std::vector<std::uint8_t>& bmp);

// Versions 1, 10, 25 and 40 at 1, 4 and 10 pixels per module, quiet zone of 4 modules, the
// files written into `dir`.
std::vector<BenchPicture> MakeBenchPictures(const testing::ScratchDir& dir);

}  // namespace velmira::bench

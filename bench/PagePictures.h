#pragma once

#include <string>
#include <vector>

#include "bench/BenchPictures.h"

namespace velmira::bench {

// A picture that holds its symbols among other things, as people hold them: a page of text, a
// screenshot. Drawn at start with the test support's DrawSymbol on a canvas.
struct PagePicture {
    std::string Name;                // "page1000", "screen1080", "a4-300dpi"
    std::vector<std::string> Texts;  // what its symbols hold, one text each
    std::vector<std::uint8_t> Bmp;   // the 24-bit BMP file
    GreyPicture Grey;                // the same pixels in grey
};

// (a) a 1000 × 1000 page with one version 10 symbol among text lines; (b) a 1920 × 1080
// screenshot with three symbols of versions 2, 5 and 7, text and boxes; (c) an A4 page at
// 300 dpi, 2480 × 3508, with one version 5 symbol at 10 px a module among text lines.
std::vector<PagePicture> MakePagePictures();

// Phone-like photographs of 12 and 48 megapixels (4000 × 3000, 8000 × 6000), one version 6
// symbol on a poster seen under perspective, among text lines, lit unevenly, with noise.
std::vector<PagePicture> MakePhonePictures();

}  // namespace velmira::bench

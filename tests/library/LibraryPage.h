#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/Canvas.h"

namespace velmira::testing {

// A page of three symbols among lines of text, as an integrator's first picture: what the
// library's tests and the programs built against the installed library read.
struct LibraryPage {
    Canvas Pixels{1, 1};
    std::vector<std::string> Texts;  // the encoder's input, in reading order, UTF-8
    // Each symbol's top-left, top-right, bottom-right and bottom-left corner in pixels.
    std::vector<std::array<std::array<double, 2>, 4>> Corners;
};

LibraryPage ThreeSymbolLibraryPage();

}  // namespace velmira::testing

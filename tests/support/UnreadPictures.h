#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/DrawSymbol.h"

namespace velmira::testing {

// Pictures that hold no symbol a reader can verify, though a person may see one there, as
// 24-bit BMP files.

// A page of text-like lines and nothing else, wider than it is high.
std::vector<std::uint8_t> TextOnlyPicture();
// The symbol turned clockwise by `degrees` (not a quarter turn) about its centre, drawn with
// antialiasing, `pitch` pixels a module, in a quiet zone of 4 modules.
std::vector<std::uint8_t> TurnedSymbolPicture(const SymbolModules& modules, double degrees,
                                              int pitch);
// The symbol, `pitch` pixels a module in a quiet zone of 4, smoothed over `spread` modules
// so that no module shows on its own.
std::vector<std::uint8_t> BlurredSymbolPicture(const SymbolModules& modules, int pitch,
                                               double spread);

}  // namespace velmira::testing

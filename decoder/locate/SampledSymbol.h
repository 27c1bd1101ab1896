#pragma once

#include <cstdint>
#include <vector>

#include "decoder/SymbolRead.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// One symbol as a locator found and sampled it, before anything of it is decoded: the value
// between finding and decoding, so that either side can change without the other.
struct SampledSymbol {
    SymbolType Type = SymbolType::QrCode;
    int Size = 0;    // modules across
    int Height = 0;  // modules down: Size but for rMQR
    // The modules, (column, row) in the symbol's own orientation: 1 dark, 0 light.
    Grid2D<std::int16_t> Modules;
    // How sure the sampler is of each module, 0 to 255 in the order of Modules' cells; empty
    // where the sampler does not know.
    std::vector<std::uint8_t> Confidence;
    SymbolCorners Corners{};  // in picture pixels, top-left first, in the symbol's orientation
    double ModulePitchX = 0;  // pixels a module along the symbol's rows
    double ModulePitchY = 0;  // and down its columns
    int Orientation = 0;      // 0, 90, 180 or 270 degrees clockwise
    bool Mirrored = false;
    bool Reversed = false;  // light modules on dark
    LocatorKind Locator = LocatorKind::Exact;
    SamplingKind Sampling = SamplingKind::Exact;
};

}  // namespace velmira::decoder

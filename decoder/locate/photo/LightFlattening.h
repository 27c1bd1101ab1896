#pragma once

#include "decoder/locate/LuminanceReader.h"

namespace velmira::decoder {

// The grey levels with the light falling on them divided out: each pixel over the white of its
// neighbourhood (the lightest level of the 3 × 3 blocks of 16 pixels round it, but at least
// half that of the 7 × 7 blocks, interpolated between block centres), scaled so that white paper
// reads 224. A shadow or a falloff of light multiplies dark and light alike, so that a symbol half
// in shadow shows one contrast across. `out` is the size of `in`.
void FlattenLight(const LuminanceGrid& in, LuminanceGrid& out);

// The grey levels of a flattened picture with the mid tones pushed towards black, each level
// g of paper white 224 taken to 255 (g / 224)^3: black stays black and the paper white, while a
// mid grey of 136 (an orange's) falls to 57.
void DeepenMidtones(const LuminanceGrid& in, LuminanceGrid& out);

}  // namespace velmira::decoder

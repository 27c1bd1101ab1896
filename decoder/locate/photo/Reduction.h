#pragma once

#include "decoder/locate/LuminanceReader.h"

namespace velmira::decoder {

// The picture at a `factor`-th of its size each way, each pixel the mean of the factor ×
// factor pixels it covers (the rim's partial blocks of what they hold): the large finder
// patterns of a phone's photograph, blurred over many pixels, show their rings there within
// the reach of the local threshold.
void ReducePicture(const LuminanceGrid& in, int factor, LuminanceGrid& out);

}  // namespace velmira::decoder

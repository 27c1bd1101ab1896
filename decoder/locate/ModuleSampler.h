#pragma once

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::decoder {

// Fills ModuleMatrix with one pixel per module: the top-left pixel of each module, on a grid
// anchored at the box's top-left corner that steps by whole ModulePitch pixels.
void SampleModules(DecodeContext& context, const SymbolBox& box);

}  // namespace velmira::decoder

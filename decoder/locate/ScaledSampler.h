#pragma once

#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/ScaledLocator.h"

namespace velmira::decoder {

// Fills ModuleMatrix with the pixel at each module's centre or, for modules of 4 pixels or
// more, with the majority of the 3 × 3 pixels round it.
void SampleScaledModules(DecodeContext& context, const ScaledGrid& grid);

}  // namespace velmira::decoder

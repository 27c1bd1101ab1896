#pragma once

#include "decoder/DecodeContext.h"

namespace velmira {

// Reads the copy of the format information beside the top-left finder pattern, removes its
// fixed mask and sets EcLevel and MaskPattern. No BCH correction: any 15 modules give a level
// and a mask.
void ReadFormatInformation(DecodeContext& context);

}  // namespace velmira

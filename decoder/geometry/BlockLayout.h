#pragma once

#include <string_view>

#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/BlockInterleaving.h"
#include "decoder/geometry/BlockTable.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Sets DataCodewordCount, the de-interleave table DataCodewordOrder and a zeroed
// DataCodewords for the version and level. No layout for the pair is a NoLayout error.
void BuildBlockLayout(DecodeContext& context, Int16 version, std::string_view ecLevel);

}  // namespace velmira::decoder

#pragma once

#include "decoder/designed/DecodeContext.h"

namespace velmira::decoder {

// Walks ModuleMatrix in the placement order of ISO/IEC 18004 (column pairs from the right,
// alternately up and down), unmasks each data module and stores every codeword at its stream
// position, until DataCodewordCount codewords are read.
void ReadCodewords(DecodeContext& context);

}  // namespace velmira::decoder

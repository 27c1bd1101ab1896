#pragma once

#include "decoder/decode/DecodeSymbol.h"
#include "decoder/designed/DecodeContext.h"

namespace velmira::decoder {

// Decodes a Micro QR symbol (M1 to M4) of `symbol`, sampled in its own orientation, over the
// stages' context `c`, whose converters it uses and whose results it sets afresh: the one
// format copy (corrected within BCH capacity when asked, and always read as its nearest
// codeword of the grid's version, within 3 bits), the data mask, the codewords and their one
// Reed-Solomon block (corrected under settings.Correct, never beyond (E - p) / 2), and the
// segments with Micro QR's mode indicators, counts and terminators. Byte data are read in the
// settings' byte encoding; Micro QR has no ECI.
DecodeResult DecodeMicroQr(const SampledSymbol& symbol, const DecodeSettings& settings,
                           DecodeContext& c);

}  // namespace velmira::decoder

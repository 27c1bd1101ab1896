#pragma once

#include "decoder/decode/DecodeSymbol.h"

namespace velmira::decoder {

// Decodes a sampled rMQR symbol (ISO/IEC 23941): its two format copies (BCH (18, 6), each
// with its own mask), its one data mask, its codewords in their Reed-Solomon blocks, checked
// and with `settings.Correct` corrected, and its segments under 3-bit mode indicators. The
// segments are decoded in `stages`, whose converters the QR Code path shares.
DecodeResult DecodeRmqr(const SampledSymbol& symbol, const DecodeSettings& settings,
                        DecodeContext& stages);

}  // namespace velmira::decoder

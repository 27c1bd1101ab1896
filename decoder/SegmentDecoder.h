#pragma once

#include "decoder/AnalyzeResult.h"
#include "decoder/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Decodes the numeric, alphanumeric, byte and Kanji segments of BitStream into DecodedText,
// byte and Kanji data as Shift-JIS. kResultDecoded at a terminator or when 3 bits or fewer
// remain, kResultUnsupportedMode at any other mode indicator. A segment that needs more bits than
// remain is InsufficientBits.
Int16 DecodeSegments(DecodeContext& context);

}  // namespace velmira::decoder

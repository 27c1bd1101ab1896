#pragma once

#include "decoder/CheckedInt.h"
#include "decoder/DecodeContext.h"

namespace velmira {

// Decodes the numeric, alphanumeric, byte and Kanji segments of BitStream into DecodedText,
// byte and Kanji data as Shift-JIS. 1 at a terminator or when 3 bits or fewer remain, -1 at
// any other mode indicator. A segment that needs more bits than remain is InsufficientBits.
Int16 DecodeSegments(DecodeContext& context);

}  // namespace velmira

#pragma once

#include <cstdint>

namespace velmira::decoder {

// What AnalyzeImage returns; the values are part of the decoder's contract.
inline constexpr std::int16_t kResultRejected = 0;  // the size was rejected and the warning
                                                    // shown (designed outcomes only);
                                                    // DecodedText is not to be shown
inline constexpr std::int16_t kResultDecoded = 1;   // the data ended at a terminator or ran out
// Decoding stopped at a mode indicator not read here: ECI, structured append, FNC1 or a
// damaged indicator. DecodedText holds the segments before it.
inline constexpr std::int16_t kResultUnsupportedMode = -1;

}  // namespace velmira::decoder

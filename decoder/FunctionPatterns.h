#pragma once

#include <cstdint>

#include "decoder/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Markers written into ModuleMatrix over every function module; data modules keep 0 or 1.
inline constexpr std::int16_t AlignmentMarker = -100;
inline constexpr std::int16_t FinderMarker = -200;  // finder, separator, format, dark module
inline constexpr std::int16_t TimingMarker = -300;
inline constexpr std::int16_t VersionMarker = -400;

// Marks the finder patterns with their separators and format areas, the dark module, the
// timing patterns, the alignment patterns and the version information areas of `version`.
void MarkFunctionPatterns(DecodeContext& context, Int16 version);

}  // namespace velmira::decoder

#pragma once

#include <cstdint>
#include <vector>

#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/FunctionRegions.h"
#include "decoder/geometry/ModuleKind.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Markers written into ModuleMatrix over every function module; data modules keep 0 or 1.
inline constexpr std::int16_t AlignmentMarker = -100;
inline constexpr std::int16_t FinderMarker = -200;  // finder, separator, format, dark module
inline constexpr std::int16_t TimingMarker = -300;
inline constexpr std::int16_t VersionMarker = -400;

// The marker MarkFunctionPatterns writes over a module of `kind`.
std::int16_t MarkerOf(ModuleKind kind);

// Marks the function modules of `version` with MarkerOf their kind, and the whole of row 6
// and column 6 with the timing marker, the finder and separator modules there included.
void MarkFunctionPatterns(DecodeContext& context, Int16 version);

}  // namespace velmira::decoder

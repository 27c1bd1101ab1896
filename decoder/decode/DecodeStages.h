#pragma once

#include <cstdint>
#include <optional>

#include "decoder/SymbolRead.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/SampledSymbol.h"

namespace velmira::decoder {

// The designed stages after sampling, over a context whose ModuleMatrix, SymbolSize and
// Version a locator set: format information, function patterns, block layout, codewords,
// integrity check, bit stream and segments. With `trustedFormat` a symbol whose format
// copies both lie beyond correction stops there, as it does under correction.
std::int16_t DecodeSampledModules(DecodeContext& c, bool correct, bool trustedFormat);

// What the context holds of the symbol it decoded with `result`; where the symbol lies is
// the caller's to fill in.
SymbolRead ReadOfContext(const DecodeContext& c, std::int16_t result);

// Where the locator found `symbol` (its type, corners, turn, reflection, locator and
// sampling), copied into its read.
void PlaceRead(SymbolRead& read, const SampledSymbol& symbol);
// Whether `error`, raised by DecodeSampledModules with correction on, refused codewords that
// were read: a block beyond correction, whose codewords as sampled may still decode.
bool RefusedCodewords(const DecodeError& error);
// After RefusedCodewords: the symbol decoded from its codewords as sampled, an unverified read
// (MarkUnverified), or none where they do not decode.
std::optional<SymbolRead> UnverifiedReadOfContext(DecodeContext& c);

}  // namespace velmira::decoder

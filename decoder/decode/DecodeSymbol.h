#pragma once

#include <optional>
#include <variant>

#include "decoder/DecodeError.h"
#include "decoder/ReadReport.h"
#include "decoder/SymbolRead.h"
#include "decoder/decode/ByteEncoding.h"
#include "decoder/locate/SampledSymbol.h"

namespace velmira::decoder {

// How a sampled symbol is decoded.
struct DecodeSettings {
    TextSettings Text;  // byte encodings, ECI headers and Hanzi
    // Correct the format information and the codewords before decoding; a symbol beyond
    // correction is a Damaged error.
    bool Correct = false;
    // A symbol whose two format copies both lie beyond correction stops there, as under
    // correction.
    bool TrustedFormat = false;
};

// A symbol that did not decode: the error, and how far its decoding came.
struct SymbolFailure {
    DecodeError Error;
    int Version = 0;
    std::optional<ErrorCorrectionLevel> EcLevel;  // once the format information was read
    IntegrityReport Integrity;                    // Checked once the codewords were checked
};

// A decoded symbol (its integrity report says whether it verified), or why it is not one.
using DecodeResult = std::variant<SymbolRead, SymbolFailure>;

// Reads the format and version information of `symbol`, checks its integrity, reads its
// codewords once and decodes its segments. Nothing is kept between two calls.
DecodeResult DecodeSymbol(const SampledSymbol& symbol, const DecodeSettings& settings);

}  // namespace velmira::decoder

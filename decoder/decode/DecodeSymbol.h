#pragma once

#include <memory>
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
    // With correction, a symbol beyond it whose codewords as sampled decode: that read,
    // unverified (MarkUnverified).
    std::optional<SymbolRead> Unverified;
};

// A decoded symbol (its integrity report says whether it verified), or why it is not one.
using DecodeResult = std::variant<SymbolRead, SymbolFailure>;

struct DecodeContext;

// What decoding keeps from one symbol to the next: the stages' converters and module maps,
// never a result. A decoder owns one, so that nothing of it outlives the decoder.
class DecodeWorkspace {
public:
    DecodeWorkspace();
    ~DecodeWorkspace();
    DecodeWorkspace(const DecodeWorkspace&) = delete;
    DecodeWorkspace& operator=(const DecodeWorkspace&) = delete;

private:
    friend DecodeResult DecodeSymbol(const SampledSymbol&, const DecodeSettings&, DecodeWorkspace&);
    std::unique_ptr<DecodeContext> stages_;
};

// Reads the format and version information of `symbol`, checks its integrity, reads its
// codewords once and decodes its segments. No result of one call is seen by the next; the
// workspace only spares the next call opening its converters and building its maps again.
DecodeResult DecodeSymbol(const SampledSymbol& symbol, const DecodeSettings& settings,
                          DecodeWorkspace& workspace);
// The same with a workspace of its own, for a single symbol.
DecodeResult DecodeSymbol(const SampledSymbol& symbol, const DecodeSettings& settings);

}  // namespace velmira::decoder

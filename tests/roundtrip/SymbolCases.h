#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/roundtrip/RandomText.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing::roundtrip {

// What a random symbol carries.
enum class Content {
    Numeric,        // one numeric segment
    Alphanumeric,   // one alphanumeric segment
    Byte,           // one byte segment of printable ASCII
    Kanji,          // one Kanji segment
    ShiftJisBytes,  // one byte segment of Shift-JIS text, single- and double-byte mixed
    Segments,       // two to six segments of the modes above, one after the other
    EncoderSplit,   // Japanese and ASCII text that libqrencode splits into segments itself
};

std::string_view ContentName(Content content);
inline void PrintTo(Content content, std::ostream* os) {
    *os << ContentName(content);
}

struct SymbolCase {
    std::optional<Symbol> Made;  // none when the text did not fit the version
    std::string ExpectedUtf8;    // what the reader must give back
    std::string Summary;         // modes, lengths and the start of the text, for messages
};

// A symbol of exactly `version` and `level` with random content. `fill` is the share of the
// symbol's data capacity to use: 0 for a few characters, 1 for as many as fit.
SymbolCase MakeSymbolCase(Content content, int version, char level, double fill,
                          RandomText& random);

}  // namespace velmira::testing::roundtrip

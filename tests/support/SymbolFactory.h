#pragma once

#include <qrencode.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmira::testing {

// A QR Code symbol made by libqrencode, the independent encoder the tests trust.
struct Symbol {
    int Version = 0;
    int Width = 0;                   // modules per side
    std::vector<std::uint8_t> Dark;  // Width × Width, row by row: 1 dark module, 0 light
    // Level letter and mask pattern as the second copy of the format information carries
    // them (beside the top-right and bottom-left finders), checked against its BCH code.
    char FormatLevel = '?';
    int FormatMask = -1;

    bool IsDark(int x, int y) const { return Dark[static_cast<std::size_t>(y) * Width + x] != 0; }
};

struct Segment {
    QRencodeMode Mode;
    std::string Bytes;  // digits, alphanumeric text, bytes, or Shift-JIS pairs for Kanji
};

// An ECI header segment for EncodeSegments, as QRinput_appendECIheader writes it: the
// designator as four bytes, least significant first.
Segment EciHeader(std::uint32_t designator);

// Lets libqrencode split `text` into segments (Kanji mode taken for Shift-JIS pairs when
// `hint` is QR_MODE_KANJI). None when it does not fit `version` exactly.
std::optional<Symbol> EncodeString(const std::string& text, int version, char level,
                                   QRencodeMode hint = QR_MODE_8);

// Encodes the given segments as they are. None when they do not fit `version` exactly.
std::optional<Symbol> EncodeSegments(const std::vector<Segment>& segments, int version, char level);

// A format information word as a symbol shows it (masked, bit 14 first) whose five data bits
// give the symbol's own level and mask, and which lies 4 bits or more from every format
// codeword: beyond the 3 bits that correction reaches.
std::uint32_t FormatWordBeyondCorrection(const Symbol& symbol);

// The symbol with a light square of `side` modules over its centre, as a logo is printed on
// a level H symbol.
Symbol WithLogo(Symbol symbol, int side);
// The symbol with every module of the codewords at these placement indexes (ISO/IEC 18004
// 7.7.3, data then error correction codewords as interleaved) inverted: each becomes another.
Symbol WithCodewordsInverted(Symbol symbol, const std::vector<int>& placementIndexes);
// The codewords (data and error correction, remainder bits left out) of which `changed` differs
// from `clean` in some module, by the placement of ISO/IEC 18004 7.7.3.
int CodewordsChanged(const Symbol& clean, const Symbol& changed);

// UTF-8 to Shift-JIS (CP932) through iconv, for building Kanji and byte-mode test data.
std::string Utf8ToShiftJis(const std::string& utf8);
// And back, for checking that a test's Shift-JIS text says what it should.
std::string ShiftJisToUtf8(const std::string& shiftJis);

}  // namespace velmira::testing

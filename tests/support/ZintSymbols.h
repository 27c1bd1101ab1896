#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/DrawSymbol.h"

namespace velmira::testing {

// The parity of a Structured Append message (ISO/IEC 18004): the XOR of every data byte as
// the symbols store them.
int MessageParity(std::string_view bytes);

// Writes to `path` a PNG of part `index` of `count` of a Structured Append message whose
// parity is `parity`, holding `text` (UTF-8; zint writes Kanji as Shift-JIS Kanji mode), as
// zint, an encoder independent of the reader, writes it: 2 px a module, with its quiet zone.
// With `asBytes`, the bytes of `text` go into byte mode as they are, whatever they are.
// False when zint fails.
bool WriteStructuredAppendPng(const std::string& path, int index, int count, int parity,
                              const std::string& text, bool asBytes = false);

// The same symbol without a Structured Append header.
bool WriteZintPng(const std::string& path, const std::string& text);

// The modules of a QR Code symbol of `text` that zint makes at exactly `version`, its error
// correction level 1 to 4 (L to H), as zint's text output lists them; none when zint fails
// or the text does not fit.
std::optional<SymbolModules> ZintQrCode(const std::string& text, int version, int level);

// An rMQR symbol (ISO/IEC 23941) made by zint, the independent encoder the rMQR tests trust:
// its modules as `zint --dump` prints them.
struct RmqrSymbol {
    int Version = 0;                 // 1 (R7x43) to 32 (R17x139)
    int Width = 0;                   // modules across
    int Height = 0;                  // and down
    std::vector<std::uint8_t> Dark;  // Width × Height, row by row: 1 dark, 0 light

    bool IsDark(int x, int y) const {
        return Dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) +
                    static_cast<std::size_t>(x)] != 0;
    }
    SymbolModules Modules() const;
};

// `text` (UTF-8, which zint puts in the modes it chooses, Kanji included) as rMQR of the
// given version and level ('M' or 'H'). None when zint refuses it (it does not fit).
std::optional<RmqrSymbol> EncodeRmqr(const std::string& text, int version, char level);

// The same symbol as zint draws it: a PNG of `scale` × 2 pixels a module (zint's own scale),
// turned clockwise by `rotate` degrees (0, 90, 180 or 270), with the standard's quiet zone or,
// as zint draws it by default, none; with `eci`, the text is written under that ECI header in
// its character set.
std::optional<std::vector<std::uint8_t>> RmqrPng(const std::string& text, int version, char level,
                                                 double scale, int rotate, bool quietZone,
                                                 int eci = 0);

}  // namespace velmira::testing

#include "tests/support/SymbolFactory.h"

#include "decoder/geometry/ModuleMap.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace velmira::testing {

namespace {

QRecLevel ToQrLevel(char level) {
    switch (level) {
        case 'L':
            return QR_ECLEVEL_L;
        case 'M':
            return QR_ECLEVEL_M;
        case 'Q':
            return QR_ECLEVEL_Q;
        case 'H':
            return QR_ECLEVEL_H;
    }
    throw std::invalid_argument("level must be L, M, Q or H");
}

// Remainder of the 15-bit format information's BCH (15, 5) code, generator
// x^10 + x^8 + x^5 + x^4 + x^2 + x + 1 (ISO/IEC 18004, Annex C).
int FormatBch(int data5) {
    int v = data5 << 10;
    for (int bit = 14; bit >= 10; --bit) {
        if (v & (1 << bit)) v ^= 0x537 << (bit - 10);
    }
    return (data5 << 10) | v;
}

void ReadSecondFormatCopy(Symbol& s) {
    const int n = s.Width;
    int bits = 0;
    for (int y = n - 1; y >= n - 7; --y)
        bits = (bits << 1) | (s.IsDark(8, y) ? 1 : 0);
    for (int x = n - 8; x < n; ++x)
        bits = (bits << 1) | (s.IsDark(x, 8) ? 1 : 0);
    const int unmasked = bits ^ 0x5412;
    if (FormatBch(unmasked >> 10) != unmasked) throw std::runtime_error("bad format BCH");
    static constexpr char kLevels[4] = {'M', 'L', 'H', 'Q'};  // indicators 00, 01, 10, 11
    s.FormatLevel = kLevels[unmasked >> 13];
    s.FormatMask = (unmasked >> 10) & 7;
}

std::optional<Symbol> Take(QRcode* code, int version) {
    std::unique_ptr<QRcode, decltype(&QRcode_free)> owned(code, &QRcode_free);
    if (code == nullptr || code->version != version) return std::nullopt;
    Symbol s;
    s.Version = code->version;
    s.Width = code->width;
    s.Dark.resize(static_cast<std::size_t>(s.Width) * s.Width);
    for (std::size_t i = 0; i < s.Dark.size(); ++i)
        s.Dark[i] = code->data[i] & 1;
    ReadSecondFormatCopy(s);
    return s;
}

}  // namespace

Segment EciHeader(std::uint32_t designator) {
    std::string bytes;
    for (int k = 0; k < 4; ++k)
        bytes.push_back(static_cast<char>((designator >> (8 * k)) & 0xFF));
    return {QR_MODE_ECI, bytes};
}

std::uint32_t FormatWordBeyondCorrection(const Symbol& symbol) {
    // The level indicators of ISO/IEC 18004 Table 12: L 01, M 00, Q 11, H 10.
    const auto indicator = static_cast<int>(std::string_view("MLHQ").find(symbol.FormatLevel));
    const int own = FormatBch(indicator << 3 | symbol.FormatMask);
    for (int ec = 1; ec < (1 << 10); ++ec) {
        const int word = own ^ ec;
        bool far = true;
        for (int data = 0; data < 32 && far; ++data)
            far = std::popcount(static_cast<unsigned>(word ^ FormatBch(data))) >= 4;
        if (far) return static_cast<std::uint32_t>(word ^ 0x5412);
    }
    throw std::runtime_error("no format word beyond correction");
}

std::optional<Symbol> EncodeString(const std::string& text, int version, char level,
                                   QRencodeMode hint) {
    return Take(QRcode_encodeString(text.c_str(), version, ToQrLevel(level), hint, 1), version);
}

std::optional<Symbol> EncodeSegments(const std::vector<Segment>& segments, int version,
                                     char level) {
    std::unique_ptr<QRinput, decltype(&QRinput_free)> input(QRinput_new2(version, ToQrLevel(level)),
                                                            &QRinput_free);
    if (!input) throw std::runtime_error("QRinput_new2 failed");
    for (const Segment& seg : segments) {
        if (QRinput_append(input.get(), seg.Mode, static_cast<int>(seg.Bytes.size()),
                           reinterpret_cast<const unsigned char*>(seg.Bytes.data())) != 0) {
            return std::nullopt;
        }
    }
    return Take(QRcode_encodeInput(input.get()), version);
}

namespace {

std::string Convert(const char* to, const char* from, const std::string& text) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 in iconv");
    std::string in = text;
    std::string out(in.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1)) {
        throw std::runtime_error(std::string("not convertible from ") + from + " to " + to);
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

Symbol WithLogo(Symbol symbol, int side) {
    const int first = (symbol.Width - side) / 2;
    for (int y = first; y < first + side; ++y) {
        for (int x = first; x < first + side; ++x)
            symbol.Dark[static_cast<std::size_t>(y) * symbol.Width + x] = 0;
    }
    return symbol;
}

Symbol WithCodewordsInverted(Symbol symbol, const std::vector<int>& placementIndexes) {
    const decoder::ModuleMap map =
        decoder::ModuleMap::Build(symbol.Version, std::string(1, symbol.FormatLevel));
    const auto cells = map.DataCells();
    for (const int k : placementIndexes) {
        for (std::size_t b = 8 * static_cast<std::size_t>(k);
             b < 8 * static_cast<std::size_t>(k) + 8; ++b)
            symbol.Dark[cells[b]] ^= 1;
    }
    return symbol;
}

int CodewordsChanged(const Symbol& clean, const Symbol& changed) {
    const decoder::ModuleMap map =
        decoder::ModuleMap::Build(clean.Version, std::string(1, clean.FormatLevel));
    const auto cells = map.DataCells();
    int count = 0;
    for (std::size_t b = 0; b + 8 <= cells.size(); b += 8) {
        bool differs = false;
        for (std::size_t k = b; k < b + 8; ++k)
            differs = differs || clean.Dark[cells[k]] != changed.Dark[cells[k]];
        count += differs ? 1 : 0;
    }
    return count;
}

std::string Utf8ToShiftJis(const std::string& utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

std::string ShiftJisToUtf8(const std::string& shiftJis) {
    return Convert("UTF-8", "CP932", shiftJis);
}

}  // namespace velmira::testing

#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace velmira::testing::roundtrip {

// Text as the symbol carries it (Shift-JIS) and as the reader must give it back (UTF-8).
struct JapaneseText {
    std::string Utf8;
    std::string ShiftJis;

    JapaneseText& operator+=(const JapaneseText& more) {
        Utf8 += more.Utf8;
        ShiftJis += more.ShiftJis;
        return *this;
    }
};

// Random texts for each segment mode, from one seeded engine so that a failing run can be
// repeated from its seed.
class RandomText {
public:
    explicit RandomText(std::uint32_t seed) : engine_(seed) {}

    int Uniform(int low, int high);  // low to high inclusive
    double Unit();                   // [0, 1)
    std::mt19937& Engine() { return engine_; }

    std::string Digits(int count);
    // Characters of the 45-character alphanumeric set.
    std::string Alphanumeric(int count);
    // Printable ASCII, 0x20 to 0x7E (backslash and tilde included: CP932 keeps them ASCII).
    std::string Ascii(int count);
    // `count` half-width katakana, 0xA1 to 0xDF.
    JapaneseText HalfWidthKatakana(int count);
    // `count` double-byte characters whose Shift-JIS codes lie in the Kanji mode ranges
    // 0x8140-0x9FFC and 0xE040-0xEBBF: kana, symbols, JIS X 0208 kanji of both levels,
    // CP932's NEC row 13.
    JapaneseText DoubleByte(int count);
    // Exactly `bytes` bytes of valid Shift-JIS text: ASCII, half-width katakana and
    // double-byte characters (CP932's IBM extensions among them) mixed, never a pair cut
    // in two.
    JapaneseText ShiftJisBytes(int bytes);

private:
    std::mt19937 engine_;
};

}  // namespace velmira::testing::roundtrip

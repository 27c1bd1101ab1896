#include "decoder/decode/BitStringConversions.h"

namespace velmira::decoder {

Int16 BitsToInteger(std::string_view bits) {
    Int16 r = 0;
    for (const char ch : bits) {
        const Int16 digit = ch >= '0' && ch <= '9' ? ch - '0' : 0;
        r = r * 2 + digit;
    }
    return r;
}

std::string AlphanumericChar(Int16 value) {
    // The alphanumeric character set of ISO/IEC 18004 (Table 5), values 0 to 44.
    constexpr std::string_view kCharset = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";
    if (value < 0 || value >= static_cast<long long>(kCharset.size())) return {};
    return std::string(1, kCharset[value.Value()]);
}

std::string HexDigitToBits(std::string_view digit) {
    constexpr std::string_view kDigits = "0123456789ABCDE";
    if (digit.size() == 1) {
        const std::size_t v = kDigits.find(digit[0]);
        if (v != std::string_view::npos) {
            std::string bits(4, '0');
            for (int k = 0; k < 4; ++k) {
                if (v & (8u >> k)) bits[k] = '1';
            }
            return bits;
        }
    }
    return "1111";
}

std::string ByteHexToBits(std::string_view hex) {
    std::string text(hex);
    if (text.size() == 1) text.insert(0, "0");
    if (text.empty()) text = "00";
    return HexDigitToBits(text.substr(0, 1)) + HexDigitToBits(text.substr(text.size() - 1));
}

namespace {

// The 8 bits of one codeword, as ByteHexToBits gives them for its hexadecimal text.
void AppendCodewordBits(BitString& out, int codeword) {
    char bits[8];
    for (int k = 0; k < 8; ++k)
        bits[k] = (codeword >> (7 - k)) & 1 ? '1' : '0';
    out.Append(std::string_view(bits, 8));
}

}  // namespace

void BuildBitStream(DecodeContext& context) {
    DecodeContext& c = context;
    constexpr char kHex[] = "0123456789ABCDEF";
    c.BitStream.Clear();
    c.BitStream.Reserve(static_cast<std::size_t>(c.DataCodewordCount.Value()) * 8);
    for (Int16 m = 0; m < c.DataCodewordCount; ++m) {
        const int value = c.DataCodewords[m].Value();
        // A codeword read from modules of 0 and 1 is a byte, and its hexadecimal text converts
        // back to its own 8 bits; only a grid holding other values takes the text road, where
        // a longer hexadecimal text contributes its first and last digit.
        if (value >= 0 && value <= 255) {
            AppendCodewordBits(c.BitStream, value);
            continue;
        }
        // Upper-case hexadecimal without leading zeros: 0 "0", 12 "C", 255 "FF".
        unsigned rest = static_cast<unsigned>(value) & 0xFFFFu;
        char digits[5] = {};
        std::size_t length = 0;
        do {
            digits[length++] = kHex[rest & 0xF];
            rest >>= 4;
        } while (rest != 0);
        char hex[5] = {};
        for (std::size_t k = 0; k < length; ++k)
            hex[k] = digits[length - 1 - k];
        c.BitStream.Append(ByteHexToBits(hex));
    }
}

}  // namespace velmira::decoder

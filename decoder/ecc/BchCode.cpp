#include "decoder/ecc/BchCode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

namespace velmira::decoder {

namespace {

// ISO/IEC 18004, Annex C, Table C.1: valid format information bit sequences, after masking
// with 101010000010010 (kFormatInformationMask), as the symbol carries them.
// clang-format off
constexpr std::array<FormatInformationRow, 32> kTableC1 = {{
    {'L', 0, 0b111011111000100},
    {'L', 1, 0b111001011110011},
    {'L', 2, 0b111110110101010},
    {'L', 3, 0b111100010011101},
    {'L', 4, 0b110011000101111},
    {'L', 5, 0b110001100011000},
    {'L', 6, 0b110110001000001},
    {'L', 7, 0b110100101110110},
    {'M', 0, 0b101010000010010},
    {'M', 1, 0b101000100100101},
    {'M', 2, 0b101111001111100},
    {'M', 3, 0b101101101001011},
    {'M', 4, 0b100010111111001},
    {'M', 5, 0b100000011001110},
    {'M', 6, 0b100111110010111},
    {'M', 7, 0b100101010100000},
    {'Q', 0, 0b011010101011111},
    {'Q', 1, 0b011000001101000},
    {'Q', 2, 0b011111100110001},
    {'Q', 3, 0b011101000000110},
    {'Q', 4, 0b010010010110100},
    {'Q', 5, 0b010000110000011},
    {'Q', 6, 0b010111011011010},
    {'Q', 7, 0b010101111101101},
    {'H', 0, 0b001011010001001},
    {'H', 1, 0b001001110111110},
    {'H', 2, 0b001110011100111},
    {'H', 3, 0b001100111010000},
    {'H', 4, 0b000011101100010},
    {'H', 5, 0b000001001010101},
    {'H', 6, 0b000110100001100},
    {'H', 7, 0b000100000111011},
}};

// ISO/IEC 18004, Annex D, Table D.1: version information bit streams for versions 7 to 40.
constexpr std::array<VersionInformationRow, 34> kTableD1 = {{
    {7, 0b000111110010010100},
    {8, 0b001000010110111100},
    {9, 0b001001101010011001},
    {10, 0b001010010011010011},
    {11, 0b001011101111110110},
    {12, 0b001100011101100010},
    {13, 0b001101100001000111},
    {14, 0b001110011000001101},
    {15, 0b001111100100101000},
    {16, 0b010000101101111000},
    {17, 0b010001010001011101},
    {18, 0b010010101000010111},
    {19, 0b010011010100110010},
    {20, 0b010100100110100110},
    {21, 0b010101011010000011},
    {22, 0b010110100011001001},
    {23, 0b010111011111101100},
    {24, 0b011000111011000100},
    {25, 0b011001000111100001},
    {26, 0b011010111110101011},
    {27, 0b011011000010001110},
    {28, 0b011100110000011010},
    {29, 0b011101001100111111},
    {30, 0b011110110101110101},
    {31, 0b011111001001010000},
    {32, 0b100000100111010101},
    {33, 0b100001011011110000},
    {34, 0b100010100010111010},
    {35, 0b100011011110011111},
    {36, 0b100100101100001011},
    {37, 0b100101010000101110},
    {38, 0b100110101001100100},
    {39, 0b100111010101000001},
    {40, 0b101000110001101001},
}};
// clang-format on

// The words read from a symbol reach this code with the mask already removed, so the search
// runs over Table C.1's sequences unmasked.
constexpr std::array<std::uint32_t, 32> UnmaskedFormatCodewords() {
    std::array<std::uint32_t, 32> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = kTableC1[i].Masked ^ kFormatInformationMask;
    return out;
}

constexpr std::array<std::uint32_t, 34> VersionCodewords() {
    std::array<std::uint32_t, 34> out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = kTableD1[i].Bits;
    return out;
}

// The remainder of data × x^12 by the version information's generator polynomial,
// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1, after the data.
constexpr std::uint32_t Bch18(std::uint32_t data) {
    std::uint32_t r = data << 12;
    for (int bit = 17; bit >= 12; --bit) {
        if ((r >> bit & 1U) != 0) r ^= 0x1F25U << (bit - 12);
    }
    return data << 12 | r;
}

constexpr std::array<std::uint32_t, 64> AllBch18Codewords() {
    std::array<std::uint32_t, 64> out{};
    for (std::uint32_t d = 0; d < out.size(); ++d)
        out[d] = Bch18(d);
    return out;
}

constexpr auto kFormatCodewords = UnmaskedFormatCodewords();
constexpr auto kBch18Codewords = AllBch18Codewords();
constexpr auto kVersionCodewords = VersionCodewords();

// Of codewords equally near, the lowest wins, whatever order the table prints them in.
template <std::size_t Count>
BchMatch Nearest(const std::array<std::uint32_t, Count>& codewords, std::uint32_t bits,
                 int checkBits) {
    BchMatch best{codewords[0], codewords[0] >> checkBits, std::popcount(bits ^ codewords[0])};
    for (const std::uint32_t codeword : codewords) {
        const int distance = std::popcount(bits ^ codeword);
        if (distance < best.Distance || (distance == best.Distance && codeword < best.Codeword)) {
            best = {codeword, codeword >> checkBits, distance};
        }
    }
    return best;
}

template <std::size_t Count>
bool Contains(const std::array<std::uint32_t, Count>& codewords, std::uint32_t bits) {
    return std::find(codewords.begin(), codewords.end(), bits) != codewords.end();
}

}  // namespace

std::span<const FormatInformationRow, 32> FormatInformationTable() {
    return kTableC1;
}

std::span<const VersionInformationRow, 34> VersionInformationTable() {
    return kTableD1;
}

bool IsFormatCodeword(std::uint32_t unmaskedBits) {
    return Contains(kFormatCodewords, unmaskedBits);
}

BchMatch NearestFormatCodeword(std::uint32_t unmaskedBits) {
    return Nearest(kFormatCodewords, unmaskedBits, 10);
}

bool IsVersionCodeword(std::uint32_t bits) {
    return Contains(kVersionCodewords, bits);
}

BchMatch NearestVersionCodeword(std::uint32_t bits) {
    return Nearest(kVersionCodewords, bits, 12);
}

std::uint32_t Bch18Codeword(std::uint32_t data) {
    return Bch18(data & 0x3FU);
}

BchMatch NearestBch18Codeword(std::uint32_t bits) {
    return Nearest(kBch18Codewords, bits, 12);
}

}  // namespace velmira::decoder

/*
 * Checks and repairs the format and version words of a symbol by polynomial arithmetic over GF(2).
 * Both codeword tables are built at compile time by appending a division remainder to each data
 * value. The exact tests divide the word again and look for remainder zero, while the
 * nearest-match functions scan a table for the smallest Hamming distance.
 */
#include "decoder/support/BchCode.h"

#include <array>
#include <bit>
#include <cstddef>

namespace velmira::decoder {

namespace {

constexpr std::uint32_t kFormatGenerator = 0x537;    // degree 10
constexpr std::uint32_t kVersionGenerator = 0x1F25;  // degree 12

// The remainder of word(x) divided by generator(x) over GF(2).
constexpr std::uint32_t Remainder(std::uint32_t word, std::uint32_t generator) {
    const int degree = std::bit_width(generator) - 1;
    for (int bit = std::bit_width(word) - 1; bit >= degree; --bit) {
        // Lines the generator's leading 1 up with this bit, so the XOR clears it and changes only
        // lower bits.
        if (((word >> bit) & 1U) != 0) word ^= generator << (bit - degree);
    }
    return word;
}

// The data bits followed by their BCH bits.
constexpr std::uint32_t Encode(std::uint32_t data, std::uint32_t generator) {
    const int checkBits = std::bit_width(generator) - 1;
    // The shift frees exactly the bits the remainder needs. Format data 1 becomes 0x400, leaves
    // 0x137 and gives 0x537.
    return (data << checkBits) | Remainder(data << checkBits, generator);
}

template <std::size_t Count>
constexpr std::array<std::uint32_t, Count> Codewords(std::uint32_t firstData,
                                                     std::uint32_t generator) {
    std::array<std::uint32_t, Count> out{};
    for (std::size_t i = 0; i < Count; ++i)
        out[i] = Encode(firstData + static_cast<std::uint32_t>(i), generator);
    return out;
}

constexpr auto kFormatCodewords = Codewords<32>(0, kFormatGenerator);
// Entry i belongs to version i + 7, so 34 entries end at version 40.
constexpr auto kVersionCodewords = Codewords<34>(7, kVersionGenerator);

// Two rows of Annex C, Table C.1 (M mask 0, L mask 0) and two of Annex D, Table D.1
// (versions 7 and 40) pin the tables.
static_assert((kFormatCodewords[0] ^ kFormatInformationMask) == 0b101010000010010);
static_assert((kFormatCodewords[8] ^ kFormatInformationMask) == 0b111011111000100);
static_assert(kVersionCodewords[0] == 0b000111110010010100);
static_assert(kVersionCodewords[33] == 0b101000110001101001);

template <std::size_t Count>
BchMatch Nearest(const std::array<std::uint32_t, Count>& codewords, std::uint32_t bits,
                 int checkBits) {
    BchMatch best{codewords[0], codewords[0] >> checkBits, std::popcount(bits ^ codewords[0])};
    for (const std::uint32_t codeword : codewords) {
        const int distance = std::popcount(bits ^ codeword);
        // Strictly less, so a tie keeps the earlier entry, the one with the lower data value. No
        // distance is refused here; callers must judge it.
        if (distance < best.Distance) {
            best = {codeword, codeword >> checkBits, distance};
        }
    }
    return best;
}

}  // namespace

bool IsFormatCodeword(std::uint32_t unmaskedBits) {
    return unmaskedBits < (1U << 15) && Remainder(unmaskedBits, kFormatGenerator) == 0;
}

BchMatch NearestFormatCodeword(std::uint32_t unmaskedBits) {
    return Nearest(kFormatCodewords, unmaskedBits, 10);
}

bool IsVersionCodeword(std::uint32_t bits) {
    const std::uint32_t version = bits >> 12;
    // The range test matters: the word 0 also has remainder zero.
    return bits < (1U << 18) && version >= 7 && version <= 40 &&
           Remainder(bits, kVersionGenerator) == 0;
}

BchMatch NearestVersionCodeword(std::uint32_t bits) {
    return Nearest(kVersionCodewords, bits, 12);
}

}  // namespace velmira::decoder

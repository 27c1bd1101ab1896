#pragma once

#include <cstdint>
#include <span>

namespace velmira::decoder {

// The two BCH codes of QR Code, bits as integers with the first bit the standard prints as
// the most significant:
// - format information (ISO/IEC 18004, 7.9 and Annex C): (15, 5), generator
//   x^10 + x^8 + x^5 + x^4 + x^2 + x + 1, 2 level bits and 3 mask bits; the symbol carries
//   the codeword XORed with the mask below;
// - version information (7.10 and Annex D): (18, 6), generator
//   x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1, the 6-bit version, for versions 7 to 40.

// 101010000010010: the mask over the format information in the symbol.
inline constexpr std::uint32_t kFormatInformationMask = 0x5412;

// A row of ISO/IEC 18004, Annex C, Table C.1: a level and mask pattern with the format
// information as the symbol carries it, after masking with kFormatInformationMask.
struct FormatInformationRow {
    char Level;
    int MaskPattern;
    std::uint32_t Masked;
};

// A row of ISO/IEC 18004, Annex D, Table D.1: a version with its version information.
struct VersionInformationRow {
    int Version;
    std::uint32_t Bits;
};

std::span<const FormatInformationRow, 32> FormatInformationTable();
std::span<const VersionInformationRow, 34> VersionInformationTable();

// The codeword closest to a word read from a symbol, with the number of bits they differ in.
// Data is the codeword's data part: level indicator and mask reference (format), or the
// version number.
struct BchMatch {
    std::uint32_t Codeword;
    std::uint32_t Data;
    int Distance;
};

// True when the 15 bits, with kFormatInformationMask already removed, are a format
// information codeword: any 5 data bits with their 10 BCH bits.
bool IsFormatCodeword(std::uint32_t unmaskedBits);

// The nearest of the 32 format codewords to 15 bits with kFormatInformationMask already
// removed. Every codeword differs from every other in at least 7 bits, so up to 3 wrong bits
// leave the original the unique nearest; of codewords equally near, the lowest is given.
BchMatch NearestFormatCodeword(std::uint32_t unmaskedBits);

// True when the 18 bits are the version information of one of versions 7 to 40.
bool IsVersionCodeword(std::uint32_t bits);

// The nearest of the 34 version codewords of versions 7 to 40. Every codeword differs from
// every other in at least 8 bits, so up to 3 wrong bits leave the original the unique nearest;
// of codewords equally near, the lowest version is given.
BchMatch NearestVersionCodeword(std::uint32_t bits);

// The same (18, 6) code over all 64 data words, as rMQR's format information uses it
// (ISO/IEC 23941): the codeword of 6 data bits, and the nearest codeword to 18 bits with the
// mask already removed (of codewords equally near, the lowest).
std::uint32_t Bch18Codeword(std::uint32_t data);
BchMatch NearestBch18Codeword(std::uint32_t bits);

}  // namespace velmira::decoder

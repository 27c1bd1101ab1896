#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decoder/designed/DecodeContext.h"
#include "decoder/ecc/BchCode.h"

namespace velmira::decoder {

struct FormatPosition {
    std::int16_t Column;
    std::int16_t Row;
};

// Format information beside the top-left finder pattern, ISO/IEC 18004 Figure 25: bit 14
// first, along row 8 from the left edge (skipping the timing column 6), then up column 8
// (skipping the timing row 6).
inline constexpr FormatPosition kFormatPositions[15] = {
    {0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 8}, {5, 8}, {7, 8}, {8, 8},
    {8, 7}, {8, 5}, {8, 4}, {8, 3}, {8, 2}, {8, 1}, {8, 0},
};

// The second copy, Figure 25, in the reading order of the first (k = 0 is bit 14) on a
// symbol of `size` modules: up column 8 from the bottom edge (bits 14 to 8), then along row 8
// to the right edge (bits 7 to 0).
constexpr FormatPosition SecondFormatPosition(int k, int size) {
    return k < 7 ? FormatPosition{8, static_cast<std::int16_t>(size - 1 - k)}
                 : FormatPosition{static_cast<std::int16_t>(size - 8 + (k - 7)), 8};
}

// The error correction level of a level indicator (7.9.1, Table 12): L 01, M 00, Q 11, H 10.
constexpr char LevelOfIndicator(std::uint32_t indicator) {
    return "MLHQ"[indicator & 3];
}

// Reads the copy of the format information beside the top-left finder pattern, removes its
// fixed mask and sets EcLevel and MaskPattern. No BCH correction: any 15 modules give a level
// and a mask.
void ReadFormatInformation(DecodeContext& context);

// The two copies as sampled, bit 14 the most significant, the fixed mask still on: the first
// from FormatModules, the second from SampledModules.
std::uint32_t FirstFormatWord(const DecodeContext& context);
std::uint32_t SecondFormatWord(const DecodeContext& context);
// Both copies of any sampled grid of a symbol's size, (column, row), 1 dark.
std::uint32_t FirstFormatWord(const Grid2D<std::int16_t>& modules);
std::uint32_t SecondFormatWord(const Grid2D<std::int16_t>& modules);

// The format codeword that correction takes: of the two copies the one nearer a codeword,
// the first on a tie; none when both lie more than 3 bits from one. Data is the level
// indicator and the mask reference.
std::optional<BchMatch> CorrectedFormat(std::uint32_t firstWord, std::uint32_t secondWord);
std::optional<BchMatch> CorrectedFormat(const DecodeContext& context);

// CorrectedFormat, or, when both copies lie more than 3 bits from a codeword, a Damaged error.
BchMatch TrustedFormat(const DecodeContext& context);

// The level and mask of the 5 data bits of a format codeword.
std::string LevelOfFormatData(std::uint32_t formatData);
int MaskOfFormatData(std::uint32_t formatData);

// With correction on, before the function patterns are marked: the format information from
// whichever copy lies nearer a codeword, within 3 bits, the first on a tie. Neither within 3
// bits is a Damaged error.
void CorrectFormatInformation(DecodeContext& context);

}  // namespace velmira::decoder

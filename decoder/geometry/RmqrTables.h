#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace velmira::decoder {

// The geometry and tables of rMQR, the rectangular Micro QR Code (ISO/IEC 23941): 32 sizes
// from R7x43 to R17x139 (modules down, then across), levels M and H, numbered 1 to 32 in the
// standard's order.

inline constexpr int kRmqrVersions = 32;

// 6 data bits (the level, then the version less 1) in a BCH (18, 6) codeword, XORed with one
// mask beside the finder pattern and another beside the finder sub-pattern.
inline constexpr std::uint32_t kRmqrFormatMaskFinder = 0b011111101010110010;
inline constexpr std::uint32_t kRmqrFormatMaskSubFinder = 0b100000101001111011;

// A group of blocks of one length: Count blocks of C codewords, K of them data.
struct RmqrBlockGroup {
    int Count;
    int C;
    int K;
};

// A row of the error correction table: a size and level, the symbol's codewords, how many of
// them correct errors, and up to two groups of blocks (the shorter first).
struct RmqrEcRow {
    int Height;
    int Width;
    int Codewords;
    char Level;  // 'M' or 'H'
    int EcCodewords;
    RmqrBlockGroup First;
    RmqrBlockGroup Second;  // Count 0 where every block has the same length
};

// A row of the character count table: the bits of the count of numeric, alphanumeric, byte
// and Kanji segments for one size.
struct RmqrCountRow {
    int Height;
    int Width;
    std::array<int, 4> Bits;
};

// The 64 rows, size by size in the order M, H.
std::span<const RmqrEcRow> RmqrErrorCorrectionTable();
// The 32 rows, size by size.
std::span<const RmqrCountRow> RmqrCharacterCountTable();

// The version (1 to 32) of a symbol `width` modules across and `height` down; none for a size
// rMQR does not have.
std::optional<int> RmqrVersionOfSize(int width, int height);
int RmqrWidth(int version);
int RmqrHeight(int version);

// The columns of the alignment patterns' centres for a symbol `width` modules across: none for
// 27, up to four for 139.
std::span<const int> RmqrAlignmentColumns(int width);

// The row of the error correction table for a version and level ('M' or 'H').
const RmqrEcRow& RmqrBlocks(int version, char level);

}  // namespace velmira::decoder

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/support/CheckedArray.h"
#include "tests/support/DecodeErrorOf.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing {

using namespace velmira::decoder;  // the tests speak in the decoder's terms

// The n-bit binary text of `value`, most significant bit first.
std::string Bits(unsigned value, int n);

// A version 1-M symbol of "VELMIRA 2024" made by libqrencode, made once for the locators'
// tests.
const Symbol& Version1();

// The least a picture needs for the locator: a finder pattern in the top-left corner, so the
// module diagonal meets light one module in, and a dark module in the bottom-right corner,
// so the dark pixels span exactly cols × rows modules.
bool FinderAndCornerModule(int cols, int rows, int col, int row);

// A BMP of FinderAndCornerModule: `pitch` pixels a module inside a light margin of `margin`
// pixels.
std::vector<std::uint8_t> FinderGridBmp(int cols, int rows, int pitch, int margin);

// The three finder patterns of a cols × rows symbol and nothing else: finder-like squares
// with no symbol between them.
bool ThreeFindersModule(int cols, int rows, int col, int row);

// The least a picture needs for the scaled locator: the three finder patterns and the timing
// patterns between them on rows and columns 6, so that row 6 shows cols - 12 runs and column
// 6 rows - 12. Odd cols and rows of 15 or more.
bool FinderAndTimingModule(int cols, int rows, int col, int row);

// A BMP of FinderAndTimingModule, drawn as FinderGridBmp draws.
std::vector<std::uint8_t> FinderTimingGridBmp(int cols, int rows, int pitch, int margin);

// (column, row) of format information bits 14 down to 0 in the copy beside the top-left
// finder pattern (ISO/IEC 18004, 7.9.1): along row 8 past the timing column, then up
// column 8 past the timing row.
inline constexpr std::array<std::array<int, 2>, 15> kFirstFormatCopy{{{0, 8},
                                                                      {1, 8},
                                                                      {2, 8},
                                                                      {3, 8},
                                                                      {4, 8},
                                                                      {5, 8},
                                                                      {7, 8},
                                                                      {8, 8},
                                                                      {8, 7},
                                                                      {8, 5},
                                                                      {8, 4},
                                                                      {8, 3},
                                                                      {8, 2},
                                                                      {8, 1},
                                                                      {8, 0}}};

// The data mask pattern conditions of ISO/IEC 18004, Table 10, for mask reference 0 to 7,
// written as the standard writes them: i the row, j the column.
bool StandardMask(int reference, int i, int j);

// How many cells of the grid hold `value`.
long long CountCells(const Grid2D<std::int16_t>& grid, std::int16_t value);

// Sets a layout by hand: `count` codewords, each stored where it is read.
void IdentityLayout(DecodeContext& ctx, int count);

// Every whole codeword in the data modules of a libqrencode symbol, data and error correction
// alike, in placement order with the data mask removed, off the decoder's ModuleMap. The
// remainder bits are left over.
std::vector<std::uint8_t> SymbolCodewords(const Symbol& symbol);

// The blocks of a symbol's codewords (ISO/IEC 18004, 7.6), placed by the decoder's
// ModuleMap: the data codewords interleaved block by block, then the error correction
// codewords likewise, `ecPerBlock` to a block.
// Each block is its data codewords followed by its error correction codewords. Codewords
// past the last block are left out.
std::vector<std::vector<std::uint8_t>> SplitIntoBlocks(const std::vector<std::uint8_t>& codewords,
                                                       int version, char level, int ecPerBlock);

// The data codewords an encoder builds for one byte-mode segment (ISO/IEC 18004, 7.4):
// mode 0100, the count, the bytes, a terminator of up to four 0 bits, 0 bits to the byte
// boundary, then the pad codewords 11101100 and 00010001 in turn.
std::vector<int> ByteModeCodewords(const std::string& bytes, int version, int capacity);

}  // namespace velmira::testing

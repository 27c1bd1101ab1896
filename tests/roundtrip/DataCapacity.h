#pragma once

#include <qrencode.h>

namespace velmira::testing::roundtrip {

// Number of data codewords of a symbol of `version` (1 to 40) and `level` ('L', 'M', 'Q', 'H').
int DataCodewordCount(int version, char level);

// Length of the character count indicator of `mode` in a symbol of `version`.
int CountIndicatorBits(QRencodeMode mode, int version);

// Bits one segment of `count` characters takes: mode indicator, count indicator and data.
// A character is a digit, an alphanumeric character, a byte, or a Kanji (a Shift-JIS pair).
int SegmentBits(QRencodeMode mode, int version, int count);

// The most characters one segment of `mode` can carry in `bits`; 0 when not even one fits.
int MaxSegmentCount(QRencodeMode mode, int version, int bits);

}  // namespace velmira::testing::roundtrip

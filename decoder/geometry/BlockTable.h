#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// One row of ISO/IEC 18004 Table 9, in the table's own columns: a version and level, the
// symbol's codewords, how many of them correct errors, the misdecode protection codewords p,
// and up to two groups of blocks, each as its count and (c, k, r): c codewords in a block, k of
// them data, r wrong codewords it corrects.
struct BlockCode {
    int C;
    int K;
    int R;
};

struct EcBlockGroup {
    int Count;
    BlockCode Code;
};

struct EcTableRow {
    int Version;
    int TotalCodewords;
    char Level;
    int EcCodewords;
    int P;
    EcBlockGroup First;
    EcBlockGroup Second;  // Count 0 where every block of the symbol has the same length
};

// The 160 rows, version by version in the order L, M, Q, H.
std::span<const EcTableRow> ErrorCorrectionTable();

// The error correction blocks of one version and level, for the data codewords only:
// B1 blocks of K1 data codewords, then B2 blocks of K1 + 1.
struct BlockCharacteristics {
    Int16 B1;
    Int16 B2;
    Int16 K1;
};

// The error correction codewords of every block of one version and level. Every block of a
// symbol has the same number E, whatever its data length. P of them are misdecode protection
// codewords, not used for correction, so a block corrects at most (E - P) / 2 wrong codewords;
// P is nonzero only in versions 1 to 3.
struct EcCharacteristics {
    int E;
    int P;

    int CorrectionCapacity() const { return (E - P) / 2; }
};

// None for a version outside 1 to 40 or a level other than "L", "M", "Q", "H".
std::optional<BlockCharacteristics> FindBlockCharacteristics(Int16 version,
                                                             std::string_view ecLevel);
std::optional<EcCharacteristics> FindEcCharacteristics(int version, std::string_view ecLevel);

}  // namespace velmira::decoder

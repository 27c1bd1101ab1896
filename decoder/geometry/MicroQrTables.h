#pragma once

#include <array>
#include <optional>

#include "decoder/ReadReport.h"
#include "decoder/SymbolRead.h"

namespace velmira::decoder {

// Micro QR (ISO/IEC 18004): versions M1 to M4, 11 to 17 modules a side, one finder pattern in
// the top-left corner, timing patterns along row 0 and column 0.
inline constexpr int kMicroQrVersions = 4;

// Modules a side of version M1 to M4.
constexpr int MicroQrSize(int version) {
    return 9 + 2 * version;
}

// A symbol number of the format information (ISO/IEC 18004, Table 13), 0 to 7, with its
// version and level. M1 corrects nothing: its two check codewords only detect errors, and it
// is given level L.
struct MicroQrSymbolNumber {
    int Number;
    int Version;
    ErrorCorrectionLevel Level;
};

inline constexpr std::array<MicroQrSymbolNumber, 8> kMicroQrSymbolNumbers{{
    {0, 1, ErrorCorrectionLevel::L},  // M1, error detection only
    {1, 2, ErrorCorrectionLevel::L},
    {2, 2, ErrorCorrectionLevel::M},
    {3, 3, ErrorCorrectionLevel::L},
    {4, 3, ErrorCorrectionLevel::M},
    {5, 4, ErrorCorrectionLevel::L},
    {6, 4, ErrorCorrectionLevel::M},
    {7, 4, ErrorCorrectionLevel::Q},
}};

// The codewords of one symbol number: ISO/IEC 18004, Table 7 (data bits) and Table 9 (error
// correction codewords and the misdecode protection codewords p). Every Micro QR symbol is
// one Reed-Solomon block; in M1 and M3 the last data codeword holds 4 bits.
struct MicroQrCodewords {
    int SymbolNumber;
    int TotalCodewords;
    int DataCodewords;  // the half codeword of M1 and M3 counted as one
    int DataBits;
    int EcCodewords;
    int P;

    // Wrong codewords the block is corrected for: (E - p) / 2, none in M1.
    int CorrectionCapacity() const { return (EcCodewords - P) / 2; }
};

inline constexpr std::array<MicroQrCodewords, 8> kMicroQrCodewords{{
    {0, 5, 3, 20, 2, 2},
    {1, 10, 5, 40, 5, 3},
    {2, 10, 4, 32, 6, 2},
    {3, 17, 11, 84, 6, 2},
    {4, 17, 9, 68, 8, 0},
    {5, 24, 16, 128, 8, 2},
    {6, 24, 14, 112, 10, 0},
    {7, 24, 10, 80, 14, 0},
}};

// The format information's mask (ISO/IEC 18004, 7.9.2): 100010001000101.
inline constexpr std::uint32_t kMicroQrFormatMask = 0x4445;

// The data mask patterns of Micro QR (ISO/IEC 18004, Table 10): mask reference 00 to 11 is
// the QR Code data mask pattern 001, 100, 110 and 111.
inline constexpr std::array<int, 4> kMicroQrMaskPatterns{1, 4, 6, 7};

// Bits of the mode indicator (ISO/IEC 18004, Table 2) and of the terminator, version M1 to M4.
inline constexpr std::array<int, 4> kMicroQrModeIndicatorBits{0, 1, 2, 3};
inline constexpr std::array<int, 4> kMicroQrTerminatorBits{3, 5, 7, 9};

// Bits of the character count indicator (ISO/IEC 18004, Table 3), version M1 to M4; 0 where
// the version has no such mode.
inline constexpr int kMicroQrCountBits[4][4] = {
    {3, 4, 5, 6},  // numeric
    {0, 3, 4, 5},  // alphanumeric
    {0, 0, 4, 5},  // byte
    {0, 0, 3, 4},  // Kanji
};

// The mode of a mode indicator of `version` (the indicator's value, M1 has none and is
// numeric); none where the version has no mode of that value.
constexpr std::optional<SegmentMode> MicroQrModeOf(int version, int indicator) {
    constexpr SegmentMode kModes[] = {SegmentMode::Numeric, SegmentMode::Alphanumeric,
                                      SegmentMode::Byte, SegmentMode::Kanji};
    if (version < 1 || version > kMicroQrVersions || indicator < 0 || indicator > 3) return {};
    if (kMicroQrCountBits[indicator][version - 1] == 0) return {};
    return kModes[indicator];
}

}  // namespace velmira::decoder

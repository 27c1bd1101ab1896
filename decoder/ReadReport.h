#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/decode/ByteEncoding.h"

namespace velmira::decoder {

// One Reed-Solomon block as the integrity check found it.
struct BlockReport {
    int Data = 0;                     // data codewords of the block
    int Ec = 0;                       // error correction codewords of the block
    std::optional<int> Errors;        // codewords in error; none when the block cannot be corrected
    std::vector<int> ErrorPositions;  // their indices in the block (data first, then ec)
    std::vector<std::uint8_t> CorrectedValues;  // what Reed-Solomon puts at those indices
};

// The two copies of a piece of BCH-coded information (format or version), as sampled.
struct CopyReport {
    std::string First;  // bits as sampled, most significant first
    std::string Second;
    bool FirstValid = false;  // a codeword of its BCH code (format: once unmasked)
    bool SecondValid = false;
    bool Agree = false;  // the two copies carry the same bits
};

// What the integrity check found: the symbol's own error correction and its second copies,
// checked without changing the read.
struct IntegrityReport {
    bool Checked = false;                 // the codewords were read and checked
    bool Intact = false;                  // every block a codeword and the first format copy valid
    int Codewords = 0;                    // data + error correction codewords of the symbol
    std::optional<int> DamagedCodewords;  // none when some block cannot be corrected
    bool Correctable = false;             // every damaged block within floor(ec / 2)
    int Corrected = 0;                    // codewords changed by correction, else 0
    std::vector<BlockReport> Blocks;      // in block order
    CopyReport Format;
    std::optional<CopyReport> VersionInfo;  // versions 7 and up
    // The level ("L", "M", "Q" or "H") and mask pattern the blocks were checked under.
    std::string CheckedLevel;
    int CheckedMask = 0;
    // The first format copy is no codeword and correcting the format information gives
    // another level or mask than that copy reads as: the blocks were checked under the
    // corrected format, as --correct reads the symbol, whichever the read itself used.
    bool FormatCorrectable = false;
    bool FormatCorrected = false;  // and the read used the corrected format too (--correct)
};

// The mode of a segment (ISO/IEC 18004, Table 2; Hanzi as GB/T 18284 gives it); Unsupported
// for a mode indicator not read here, where decoding stopped.
enum class SegmentMode { Numeric, Alphanumeric, Byte, Kanji, Hanzi, Unsupported };

// "numeric", "alphanumeric", "byte", "kanji", "hanzi" or "unsupported", as reports print it.
std::string_view SegmentModeName(SegmentMode mode);

// One segment of the bit stream as the segment decoder met it.
struct SegmentRecord {
    SegmentMode Mode = SegmentMode::Unsupported;
    int Count = 0;            // character count
    long long BitOffset = 0;  // where its mode indicator starts in BitStream
    long long Bits = 0;       // indicators, count field and data
    std::string Text;         // UTF-8
    std::string Indicator;    // the mode indicator, for an unsupported one
    // The data as the symbol stores them, before any character set: the digits and
    // characters of numeric and alphanumeric data in ASCII, byte data as they are, Kanji as
    // Shift-JIS and Hanzi as GB 2312 (EUC-CN) byte pairs.
    std::string Bytes;
    // Byte data: the encoding it was read under, as set (Auto included) or as an ECI header
    // chose it, so that bytes a Structured Append message splits between symbols read as one.
    std::optional<ByteEncoding> ReadUnder = std::nullopt;
};

}  // namespace velmira::decoder

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/ReadReport.h"
#include "decoder/StructuredAppend.h"
#include "decoder/decode/ByteEncoding.h"
#include "decoder/decode/Gb2312.h"
#include "decoder/decode/ShiftJis.h"
#include "decoder/ecc/ReedSolomon.h"
#include "decoder/geometry/ModuleMap.h"
#include "decoder/support/BitString.h"
#include "decoder/support/BmpRows.h"
#include "decoder/support/CheckedArray.h"
#include "decoder/support/CheckedInt.h"
#include "decoder/support/FileBuffer.h"

namespace velmira::decoder {

// The whole state of one decoder. Each stage reads what earlier stages wrote and replaces
// what it produces before any later stage reads it, so no analysis depends on the one before.
// Integers are 16-bit signed unless marked otherwise.
struct DecodeContext {
    // --- settings, fixed by the decoder's owner ---
    TextSettings Text;  // how byte segments, ECI headers and Hanzi are read

    // --- bitmap reader and binarizer ---
    std::array<std::uint8_t, 54> BmpHeader{};  // the first 54 bytes of the bitmap file
    Int32 HeaderWidth;                         // pixel width from the header (32-bit)
    Int32 HeaderHeight;                        // pixel height from the header (32-bit)
    Int32 RowStride;                           // bytes per stored pixel row (32-bit)
    BmpRows BmpPixels;                         // stored rows as read; only during ReadBitmap
    Int16 ImageWidth;                          // width of the picture in pixels
    Int16 ImageHeight;                         // height of the picture in pixels
    Grid2D<std::int16_t> PixelMask;            // (x, y) from the top left: 1 dark, 0 light

    // --- symbol locator and module sampler ---
    Int16 SymbolSize;                   // modules across; after the size checks, per side
    Int16 SymbolHeight;                 // modules down; only compared with SymbolSize
    Int16 Version;                      // (SymbolSize - 17) / 4
    double ModulePitchX = 0;            // real module width in pixels of the grid sampled
    double ModulePitchY = 0;            // real module height in pixels of the grid sampled
    Grid2D<std::int16_t> ModuleMatrix;  // (column, row): 0 light, 1 dark, < 0 function module

    // --- format information ---
    std::string FormatMaskText;           // "101010000010010"
    std::array<Int16, 15> FormatModules;  // the 15 format modules as sampled, in reading order
    std::array<Int16, 15> FormatBits;     // the same with the fixed mask removed
    std::string EcLevel;                  // "L", "M", "Q" or "H"
    Int16 MaskPattern;                    // data mask pattern reference, 0 to 7

    // --- integrity check ---
    Grid2D<std::int16_t> SampledModules;    // ModuleMatrix as sampled, before marking
    std::vector<std::uint8_t> EcCodewords;  // error correction codewords in reading order
    IntegrityReport Integrity;              // what the check found; Checked false until it ran

    // --- block layout ---
    Int16 DataCodewordCount;                // number of data codewords, D
    CheckedArray<Int16> DataCodewordOrder;  // sequence number in the symbol -> stream position
    CheckedArray<Int16> DataCodewords;      // data codewords in stream order, each 0 to 255

    // --- codeword reader: the walk state, set afresh by every ReadCodewords ---
    Int16 WalkColumn;     // column of the next cell to visit
    Int16 WalkRow;        // row of the next cell to visit
    Int16 WalkDirection;  // -1 moving up, +1 moving down
    Int16 WalkSide;       // 0 right cell of the column pair next, 1 left cell
    Int16 CodewordsRead;  // codewords stored so far

    // --- bit strings and segments ---
    BitString BitStream;                  // the data codewords as "0"/"1", consumed from the front
    Int16 CharacterCount;                 // character count of the segment being decoded
    std::string SegmentText;              // text of the segment being decoded (UTF-8)
    std::string DecodedText;              // text of the whole symbol (UTF-8)
    std::vector<SegmentRecord> Segments;  // the segments met, in order, the last one
                                          // unsupported when decoding stopped there
    std::optional<StructuredAppend> Append;  // with Text.ReadStructuredAppend: its header

    // --- byte encodings of the segments ---
    std::string SegmentBytes;        // the data bytes of the segment being decoded, as stored
    ByteEncoding BytesIn{};          // encoding of the next byte segment: Text.Bytes or an ECI's
    EncodingsRead BytesReadIn;       // the encodings the symbol's byte segments were read in
    std::optional<long> UnknownEci;  // with Text.FollowEci: the designator decoding stopped at

    // --- resources of this decoder, not results ---
    FileBuffer FileBytes;                   // the bitmap file, read in one go, page-aligned
    ShiftJisConverter ShiftJis;             // CP932 conversion for byte and Kanji data
    std::optional<Gb2312Converter> Gb2312;  // EUC-CN conversion, opened at the first Hanzi segment
    std::optional<CodewordCheck> EcCheck;   // Reed-Solomon check for the last ec count met
    ModuleMaps Maps;                        // layouts of the last versions and levels met
};

}  // namespace velmira::decoder

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "decoder/AnalyzeResult.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// Decodes the numeric, alphanumeric, byte and Kanji segments of BitStream into DecodedText:
// Kanji data as Shift-JIS, byte data in the encoding of the context's TextSettings (Shift-JIS
// unless told otherwise), noting each in BytesReadIn. kResultDecoded at a terminator or when
// 3 bits or fewer remain, kResultUnsupportedMode at any other mode indicator; with FollowEci an
// ECI header of a known designator switches the byte encoding and decoding goes on, while an
// unknown one stops with its designator in UnknownEci. With ReadHanzi, Hanzi segments of the
// GB 2312 subset are read too (another subset is kResultUnsupportedMode), and a character that
// GB 2312 leaves undefined is UndefinedCharacter. A segment or ECI header that needs more bits
// than remain is InsufficientBits. With ReadStructuredAppend, a Structured Append header at
// the start of the stream is read into Append and decoding goes on.
Int16 DecodeSegments(DecodeContext& context);

// One numeric, alphanumeric, byte or Kanji segment at the front of BitStream, read as
// DecodeSegments reads it: `headerBits` bits of indicators, a character count of `countBits`
// bits, then the data; its text added to DecodedText and the segment to Segments, its bits
// dropped. For symbols whose indicators and counts are not QR Code's (Micro QR). A segment
// that needs more bits than remain is InsufficientBits.
void DecodeCountedSegment(DecodeContext& context, SegmentMode mode, long long offset,
                          std::size_t headerBits, int countBits);

// An ECI header (ISO/IEC 18004, 7.4.2) at the front of BitStream, after a mode indicator of
// `indicatorBits` bits: the designator follows in 8, 16 or 24 bits, told apart by the first
// bits 0, 10 and 110. A designator that EncodingOfEci names sets the encoding of the byte
// segments after it, the header is dropped and nothing is given; any other stops decoding
// with kResultUnsupportedMode, an unknown designator kept in UnknownEci.
std::optional<std::int16_t> ReadEciHeader(DecodeContext& context, std::size_t indicatorBits);

}  // namespace velmira::decoder

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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

// How a symbol type writes its segments' headers: the mode indicators (an empty one for a mode
// the type has not) and the bits of the character count of numeric, alphanumeric, byte, Kanji
// and Hanzi segments.
struct SegmentSyntax {
    std::string_view Terminator;
    std::string_view Numeric;
    std::string_view Alphanumeric;
    std::string_view Byte;
    std::string_view Kanji;
    std::string_view Hanzi;
    std::string_view Eci;
    std::string_view StructuredAppend;
    std::array<int, 5> CountBits{};

    std::size_t IndicatorBits() const { return Terminator.size(); }
};

// QR Code's: 4-bit mode indicators, counts by version (ISO/IEC 18004, Tables 2 and 3).
SegmentSyntax QrSegmentSyntax(Int16 version);

// DecodeSegments with the headers of another symbol type. A stream shorter than a mode
// indicator has run out of data.
Int16 DecodeSegments(DecodeContext& context, const SegmentSyntax& syntax);

}  // namespace velmira::decoder

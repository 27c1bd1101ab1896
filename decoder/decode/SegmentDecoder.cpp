#include "decoder/decode/SegmentDecoder.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/ByteEncoding.h"

namespace velmira::decoder {

namespace {

using Mode = SegmentMode;

// Bits of the character count indicator (ISO/IEC 18004, Table 3; Hanzi as GB/T 18284 gives
// it), for versions 1-9, 10-26 and 27-40.
constexpr int kCountBits[5][3] = {
    {10, 12, 14},  // numeric
    {9, 11, 13},   // alphanumeric
    {8, 16, 16},   // byte
    {8, 10, 12},   // Kanji
    {8, 10, 12},   // Hanzi
};

// Hanzi mode's subset indicator, after the mode indicator, for GB 2312: the one subset read.
constexpr std::string_view kGb2312Subset = "0001";
constexpr std::size_t kSubsetBits = 4;

// The bits before a segment's count field: the mode indicator, and Hanzi's subset indicator.
std::size_t HeaderBits(Mode mode) {
    return mode == Mode::Hanzi ? 4 + kSubsetBits : 4;
}

int CountFieldLength(Mode mode, Int16 version) {
    const int column = version <= 9 ? 0 : version <= 26 ? 1 : 2;
    return kCountBits[static_cast<int>(mode)][column];
}

// The bits a segment's data take, in 32 bits so that any count is compared with what remains
// rather than wrapping.
long long DataBits(Mode mode, Int16 count) {
    const long long c = count.Value();
    switch (mode) {
        case Mode::Numeric:
            return 10 * (c / 3) + (c % 3 == 1 ? 4 : c % 3 == 2 ? 7 : 0);
        case Mode::Alphanumeric:
            return 11 * (c / 2) + (c % 2 == 1 ? 6 : 0);
        case Mode::Byte:
            return 8 * c;
        case Mode::Kanji:
        case Mode::Hanzi:
            return 13 * c;
        case Mode::Unsupported:
            break;
    }
    return 0;
}

[[noreturn]] void NotEnoughBits(long long needed, std::size_t left, const char* what) {
    throw DecodeError(DecodeErrorKind::InsufficientBits, std::string(what) + " needs " +
                                                             std::to_string(needed) + " bits, " +
                                                             std::to_string(left) + " remain");
}

// A decimal number with at least `digits` digits, zeros in front.
std::string Decimal(Int16 value, std::size_t digits) {
    std::string s = std::to_string(value.Value());
    if (s.size() < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

Int16 Field(const DecodeContext& c, long long offset, std::size_t bits) {
    return BitsToInteger(c.BitStream.Field(static_cast<std::size_t>(offset), bits));
}

void DecodeNumeric(DecodeContext& c) {
    const Int16 groups = Div(c.CharacterCount, Int16(3));
    for (long long k = 0; k < groups.Value(); ++k) {
        c.SegmentText += Decimal(Field(c, 10 * k, 10), 3);
    }
    const long long tail = 10LL * groups.Value();
    const Int16 rest = Mod(c.CharacterCount, Int16(3));
    if (rest == 1) c.SegmentText += Decimal(Field(c, tail, 4), 1);
    if (rest == 2) c.SegmentText += Decimal(Field(c, tail, 7), 2);
}

void DecodeAlphanumeric(DecodeContext& c) {
    const Int16 pairs = Div(c.CharacterCount, Int16(2));
    for (long long k = 0; k < pairs.Value(); ++k) {
        const Int16 v = Field(c, 11 * k, 11);
        const Int16 second = Mod(v, Int16(45));
        const Int16 first = Div(v - second, Int16(45));
        c.SegmentText += AlphanumericChar(first);
        c.SegmentText += AlphanumericChar(second);
    }
    if (Mod(c.CharacterCount, Int16(2)) == 1) {
        c.SegmentText += AlphanumericChar(Field(c, 11LL * pairs.Value(), 6));
    }
}

// Byte data: the segment's bytes, read in the encoding that the settings or the last ECI
// header chose.
void DecodeByte(DecodeContext& c) {
    for (long long k = 0; k < c.CharacterCount.Value(); ++k) {
        c.SegmentBytes.push_back(static_cast<char>(Field(c, 8 * k, 8).Value()));
    }
    if (c.SegmentBytes.empty()) return;
    const ByteEncoding encoding = ResolveEncoding(c.BytesIn, c.SegmentBytes);
    c.BytesReadIn.Add(encoding);
    AppendBytesAsText(c.SegmentText, c.SegmentBytes, encoding, c.ShiftJis);
}

// A double-byte character code as its two bytes, the lead byte first.
void AppendPair(std::string& bytes, int code) {
    bytes += static_cast<char>(code >> 8 & 0xFF);
    bytes += static_cast<char>(code & 0xFF);
}

// Kanji data: 13 bits a character, value = high × 192 + low, for the Shift-JIS code
// high × 256 + low plus 0x8140 (values below 5952) or 0xC140.
void DecodeKanji(DecodeContext& c) {
    for (long long k = 0; k < c.CharacterCount.Value(); ++k) {
        const Int16 v = Field(c, 13 * k, 13);
        const Int16 low = Mod(v, Int16(192));
        const Int16 high = Div(v - low, Int16(192));
        const int code = high.Value() * 256 + low.Value() + (v < 5952 ? 0x8140 : 0xC140);
        AppendPair(c.SegmentBytes, code);
        c.ShiftJis.AppendDoubleByte(c.SegmentText, static_cast<std::uint16_t>(code & 0xFFFF));
    }
}

// Hanzi data in the GB 2312 subset: 13 bits a character, value = high × 96 + low, for the
// EUC-CN code high × 256 + low plus 0xA1A1 (below 0x0A00: rows 0xA1-0xA9, the symbols) or
// 0xA6A1 (from row 0xB0, the hanzi). A value that lands on no GB 2312 character is not text.
void DecodeHanzi(DecodeContext& c) {
    if (!c.Gb2312) c.Gb2312.emplace();
    for (long long k = 0; k < c.CharacterCount.Value(); ++k) {
        const Int16 v = Field(c, 13 * k, 13);
        const Int16 low = Mod(v, Int16(96));
        const Int16 high = Div(v - low, Int16(96));
        const int packed = high.Value() * 256 + low.Value();
        const int code = packed + (packed < 0x0A00 ? 0xA1A1 : 0xA6A1);
        AppendPair(c.SegmentBytes, code);
        if (!c.Gb2312->AppendDoubleByte(c.SegmentText, static_cast<std::uint16_t>(code))) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(code));
            throw DecodeError(DecodeErrorKind::UndefinedCharacter,
                              "Hanzi value " + std::to_string(v.Value()) + " gives 0x" + hex +
                                  ", which GB 2312 leaves undefined");
        }
    }
}

}  // namespace

void DecodeCountedSegment(DecodeContext& c, SegmentMode mode, long long offset,
                          std::size_t headerBits, int countBits) {
    const int n = countBits;
    const std::size_t head = headerBits + static_cast<std::size_t>(n);
    if (c.BitStream.Size() < head) {
        NotEnoughBits(static_cast<long long>(head), c.BitStream.Size(),
                      "the mode indicator and count field");
    }
    c.CharacterCount = BitsToInteger(c.BitStream.Field(headerBits, static_cast<std::size_t>(n)));
    c.BitStream.Drop(head);
    // Nothing of a segment is shown unless all its data are there, so test before decoding.
    const long long d = DataBits(mode, c.CharacterCount);
    if (static_cast<long long>(c.BitStream.Size()) < d) {
        NotEnoughBits(d, c.BitStream.Size(), "the segment's data");
    }
    c.SegmentText.clear();
    c.SegmentBytes.clear();
    switch (mode) {
        case Mode::Numeric:
            DecodeNumeric(c);
            break;
        case Mode::Alphanumeric:
            DecodeAlphanumeric(c);
            break;
        case Mode::Byte:
            DecodeByte(c);
            break;
        case Mode::Kanji:
            DecodeKanji(c);
            break;
        case Mode::Hanzi:
            DecodeHanzi(c);
            break;
        case Mode::Unsupported:
            break;
    }
    // Numeric and alphanumeric data hold no bytes of their own: their characters in ASCII.
    if (mode == Mode::Numeric || mode == Mode::Alphanumeric) c.SegmentBytes = c.SegmentText;
    c.DecodedText += c.SegmentText;
    c.BitStream.Drop(static_cast<std::size_t>(d));
    c.Segments.push_back({mode,
                          c.CharacterCount.Value(),
                          offset,
                          static_cast<long long>(head) + d,
                          c.SegmentText,
                          {},
                          c.SegmentBytes});
    if (mode == Mode::Byte) c.Segments.back().ReadUnder = c.BytesIn;
}

std::optional<std::int16_t> ReadEciHeader(DecodeContext& c, std::size_t indicatorBits) {
    const std::string_view first = c.BitStream.Field(indicatorBits, 3);
    if (first.starts_with("111")) return kResultUnsupportedMode;  // no designator begins so
    const std::size_t bits = first.starts_with("0")    ? 8
                             : first.starts_with("10") ? 16
                             : first == "110"          ? 24
                                                       : 8;  // too few bits left to tell
    if (c.BitStream.Size() < indicatorBits + bits)
        NotEnoughBits(indicatorBits + bits, c.BitStream.Size(), "the ECI header");
    long designator = 0;
    for (std::size_t k = 0; k < bits; k += 8) {
        designator =
            designator * 256 + BitsToInteger(c.BitStream.Field(indicatorBits + k, 8)).Value();
    }
    designator &= (1L << (bits - bits / 8)) - 1;  // less the 1, 2 or 3 bits that gave the length
    const std::optional<ByteEncoding> encoding = EncodingOfEci(designator);
    if (!encoding) {
        c.UnknownEci = designator;
        return kResultUnsupportedMode;
    }
    c.BytesIn = *encoding;
    c.BitStream.Drop(indicatorBits + bits);
    return std::nullopt;
}

namespace {

void DecodeSegment(DecodeContext& c, Mode mode, long long offset) {
    DecodeCountedSegment(c, mode, offset, HeaderBits(mode), CountFieldLength(mode, c.Version));
}

// A Structured Append header (ISO/IEC 18004, 8.3) after its mode indicator: the symbol's
// position from 0 and the count of symbols less one in 4 bits each, then the parity byte. It
// leads the bit stream; anywhere else, or with a position past the count, 0011 stops decoding
// as a mode not read.
std::optional<std::int16_t> ReadStructuredAppendHeader(DecodeContext& c, long long offset) {
    constexpr std::size_t kHeaderBits = 4 + 4 + 4 + 8;
    if (offset != 0) return kResultUnsupportedMode;
    if (c.BitStream.Size() < kHeaderBits) {
        NotEnoughBits(static_cast<long long>(kHeaderBits), c.BitStream.Size(),
                      "the Structured Append header");
    }
    StructuredAppend header;
    header.Index = Field(c, 4, 4).Value() + 1;
    header.Count = Field(c, 8, 4).Value() + 1;
    header.Parity = Field(c, 12, 8).Value();
    // A position past the count is no header the standard allows.
    if (header.Index > header.Count) return kResultUnsupportedMode;
    c.Append = header;
    c.BitStream.Drop(kHeaderBits);
    return std::nullopt;
}

// A Hanzi segment when its subset indicator names GB 2312; any other subset stops decoding.
std::optional<std::int16_t> ReadHanziSegment(DecodeContext& c, long long offset) {
    if (c.BitStream.Size() < HeaderBits(Mode::Hanzi)) {
        NotEnoughBits(static_cast<long long>(HeaderBits(Mode::Hanzi)), c.BitStream.Size(),
                      "the mode indicator and subset indicator");
    }
    if (c.BitStream.Field(4, kSubsetBits) != kGb2312Subset) return kResultUnsupportedMode;
    DecodeSegment(c, Mode::Hanzi, offset);
    return std::nullopt;
}

}  // namespace

Int16 DecodeSegments(DecodeContext& context) {
    DecodeContext& c = context;
    c.DecodedText.clear();
    c.Segments.clear();
    const auto streamBits = static_cast<long long>(c.BitStream.Size());
    c.BytesIn = c.Text.Bytes;
    c.BytesReadIn.Clear();
    c.UnknownEci.reset();
    c.Append.reset();
    for (;;) {
        const std::string_view indicator = c.BitStream.Field(0, 4);
        const long long offset = streamBits - static_cast<long long>(c.BitStream.Size());
        std::optional<std::int16_t> result;  // none: go on with the next segment
        if (indicator == "0001") {
            DecodeSegment(c, Mode::Numeric, offset);
        } else if (indicator == "0010") {
            DecodeSegment(c, Mode::Alphanumeric, offset);
        } else if (indicator == "0100") {
            DecodeSegment(c, Mode::Byte, offset);
        } else if (indicator == "1000") {
            DecodeSegment(c, Mode::Kanji, offset);
        } else if (indicator == "1101" && c.Text.ReadHanzi) {
            result = ReadHanziSegment(c, offset);
        } else if (indicator == "0011" && c.Text.ReadStructuredAppend) {
            result = ReadStructuredAppendHeader(c, offset);
        } else if (indicator == "0111" && c.Text.FollowEci) {
            result = ReadEciHeader(c, 4);
        } else if (indicator == "0000") {
            result = kResultDecoded;  // terminator
        } else {
            result = kResultUnsupportedMode;
        }
        // Three bits or fewer cannot hold a mode indicator: the data have run out.
        if (c.BitStream.Size() <= 3) return kResultDecoded;
        if (result == kResultUnsupportedMode) {
            c.Segments.push_back({Mode::Unsupported, 0, offset, 0, {}, std::string(indicator), {}});
        }
        if (result) return *result;
    }
}

}  // namespace velmira::decoder

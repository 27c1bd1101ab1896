#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/decode/ShiftJis.h"

namespace velmira::decoder {

// The character encoding that turns a byte segment's bytes into text. Kanji mode is always
// Shift-JIS and takes no part in this.
enum class ByteEncoding : std::uint8_t {
    ShiftJis,  // code page 932, a lead byte of 0x80-0x9F or 0xE0-0xFF pairs with the next
    Utf8,      // an invalid sequence gives U+FFFD for each of its bytes
    Iso8859_1,
    UsAscii,  // a byte of 0x80 or more gives U+FFFD
    Auto,     // a setting only: UTF-8 for a segment that is valid UTF-8 with a byte of 0x80 or
              // more, Shift-JIS for any other
};

// How this decoder reads byte segments, ECI headers and Hanzi; a decoder's owner fixes it when it
// makes the decoder. The default is the desktop program's reading: Shift-JIS, and an ECI header
// stops decoding like any other mode indicator not supported.
struct TextSettings {
    ByteEncoding Bytes = ByteEncoding::ShiftJis;
    // Read an ECI header and let a designator named in EncodingOfEci switch the encoding of the
    // byte segments after it. Decoding still stops at any other designator.
    bool FollowEci = false;
    // Read Hanzi mode (GB/T 18284, mode indicator 1101) in its GB 2312 subset. Without it, 1101
    // stops decoding like any other mode indicator not supported.
    bool ReadHanzi = false;
    // Read a Structured Append header (mode indicator 0011) at the start of the bit stream
    // into the symbol's sequence and go on. Without it, 0011 stops decoding like any other
    // mode indicator not supported.
    bool ReadStructuredAppend = false;
};

// The short name of an encoding, as scripts see it: "shift-jis", "utf-8", "iso-8859-1",
// "us-ascii", "auto".
std::string_view ByteEncodingName(ByteEncoding encoding);

// The byte encoding an ECI designator (ISO/IEC 18004, 7.4.2) asks for: 3 ISO-8859-1,
// 20 Shift-JIS, 26 UTF-8, 27 US-ASCII. None for any other designator.
std::optional<ByteEncoding> EncodingOfEci(long designator);

// The encodings in which a symbol's byte segments were read.
class EncodingsRead {
public:
    void Add(ByteEncoding encoding) { bits_ |= 1u << static_cast<unsigned>(encoding); }
    void Clear() { bits_ = 0; }
    // The name of the one encoding, "mixed" when segments were read in more than one, none
    // when no byte segment held a byte.
    std::optional<std::string_view> Name() const;

private:
    unsigned bits_ = 0;
};

struct Utf8Sequence {
    std::size_t Length = 0;  // 0: no well-formed sequence starts here
    char32_t CodePoint = 0;
};

// The well-formed UTF-8 sequence at the front of `bytes`, which are not empty (Unicode,
// Table 3-7): the second byte's range depends on the first, which rules out overlong forms,
// surrogates and code points past U+10FFFF.
Utf8Sequence Utf8SequenceAt(std::string_view bytes);

// True when `bytes` are well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) and at least one of them is 0x80 or more: text that no ASCII-only encoder wrote.
bool IsUtf8BeyondAscii(std::string_view bytes);

// The encoding in which a byte segment of `bytes` is read under `setting`: the setting itself,
// or for Auto, UTF-8 when IsUtf8BeyondAscii(bytes) and Shift-JIS otherwise.
ByteEncoding ResolveEncoding(ByteEncoding setting, std::string_view bytes);

// Appends the text of a byte segment's `bytes`, read in ResolveEncoding(encoding, bytes), to
// `out` as UTF-8. In Shift-JIS a lead byte left at the end gives nothing.
void AppendBytesAsText(std::string& out, std::string_view bytes, ByteEncoding encoding,
                       ShiftJisConverter& shiftJis);

}  // namespace velmira::decoder

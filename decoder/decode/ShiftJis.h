#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmira::decoder {

// Shift-JIS (code page 932) to UTF-8 through the system's iconv. Every code gives exactly
// one character: a code that CP932 leaves undefined gives U+FFFD. Each code is converted
// once per converter and then taken from a table, so a long byte segment costs a lookup a
// character. CP932's single bytes below 0x80 are ASCII and are taken as they are; iconv's
// conversion is opened at the first other code, so that a decoder that reads ASCII alone
// never loads it. One converter belongs to one decoder and is not shared between threads.
class ShiftJisConverter {
public:
    ShiftJisConverter();
    ~ShiftJisConverter();
    ShiftJisConverter(const ShiftJisConverter&) = delete;
    ShiftJisConverter& operator=(const ShiftJisConverter&) = delete;

    // Appends the character of the two-byte code lead × 256 + trail.
    void AppendDoubleByte(std::string& out, std::uint16_t code);
    // Appends the character of a one-byte code (ASCII, half-width katakana).
    void AppendSingleByte(std::string& out, std::uint8_t byte);

private:
    char32_t& Cached(std::size_t slot);
    void* Converter();

    void* iconv_ = nullptr;        // iconv_t from CP932 to UTF-32LE, opened when first needed
    std::vector<char32_t> cache_;  // 65536 two-byte codes, then 256 single bytes
};

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t c);

// An iconv_t from `encoding` to UTF-32LE; a system whose iconv lacks the encoding cannot run
// this decoder at all, so that is a std::runtime_error, not a DecodeError.
void* OpenIconvToUtf32(const char* encoding);

// The one character that `count` bytes (1 or 2) give through `handle`, an iconv_t from
// OpenIconvToUtf32; none unless iconv takes every byte and gives exactly one code point.
std::optional<char32_t> ConvertOneCharacter(void* handle, const unsigned char* bytes,
                                            std::size_t count);

}  // namespace velmira::decoder

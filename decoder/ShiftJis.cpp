#include "decoder/ShiftJis.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace velmira::decoder {

namespace {
// Lies above the last Unicode code point, 0x10FFFF, so no converted character can be mistaken for
// an empty slot.
constexpr char32_t kNotYetConverted = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kSingleByteBase = 65536;

iconv_t Handle(void* p) {
    return static_cast<iconv_t>(p);
}
}  // namespace

ShiftJisConverter::ShiftJisConverter() : iconv_(iconv_open("UTF-32LE", "CP932")) {
    if (iconv_ == reinterpret_cast<void*>(static_cast<std::intptr_t>(-1))) {
        throw std::runtime_error("iconv cannot convert from CP932 on this system");
    }
}

ShiftJisConverter::~ShiftJisConverter() {
    iconv_close(Handle(iconv_));
}

char32_t& ShiftJisConverter::Cached(std::size_t slot) {
    // The table is allocated on first use and never resized afterwards, so the returned reference
    // stays valid while the caller fills it.
    if (cache_.empty()) cache_.assign(kSingleByteBase + 256, kNotYetConverted);
    return cache_[slot];
}

// One code is one character or nothing: iconv must take every byte and give exactly one
// code point, else the code is undefined in CP932 and reads as U+FFFD.
char32_t ShiftJisConverter::Convert(const unsigned char* bytes, std::size_t count) {
    iconv(Handle(iconv_), nullptr, nullptr, nullptr, nullptr);
    char in[2];
    std::memcpy(in, bytes, count);
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = count;
    std::size_t outLeft = sizeof out;
    std::size_t rc = iconv(Handle(iconv_), &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) {
        return kReplacement;
    }
    auto* u = reinterpret_cast<unsigned char*>(out);
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
}

void ShiftJisConverter::AppendDoubleByte(std::string& out, std::uint16_t code) {
    char32_t& c = Cached(code);
    if (c == kNotYetConverted) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8),
                                        static_cast<unsigned char>(code & 0xFF)};
        c = Convert(bytes, 2);
    }
    AppendUtf8(out, c);
}

void ShiftJisConverter::AppendSingleByte(std::string& out, std::uint8_t byte) {
    char32_t& c = Cached(kSingleByteBase + byte);
    if (c == kNotYetConverted) c = Convert(&byte, 1);
    AppendUtf8(out, c);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+3042 becomes E3 81 82.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

}  // namespace velmira::decoder

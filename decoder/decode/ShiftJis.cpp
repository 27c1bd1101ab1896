#include "decoder/decode/ShiftJis.h"

#include <iconv.h>

#include <cstring>
#include <stdexcept>

namespace velmira::decoder {

namespace {
constexpr char32_t kNotYetConverted = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::size_t kSingleByteBase = 65536;

iconv_t Handle(void* p) {
    return static_cast<iconv_t>(p);
}
}  // namespace

ShiftJisConverter::ShiftJisConverter() = default;

ShiftJisConverter::~ShiftJisConverter() {
    if (iconv_) iconv_close(Handle(iconv_));
}

void* ShiftJisConverter::Converter() {
    if (!iconv_) iconv_ = OpenIconvToUtf32("CP932");
    return iconv_;
}

char32_t& ShiftJisConverter::Cached(std::size_t slot) {
    if (cache_.empty()) cache_.assign(kSingleByteBase + 256, kNotYetConverted);
    return cache_[slot];
}

void ShiftJisConverter::AppendDoubleByte(std::string& out, std::uint16_t code) {
    char32_t& c = Cached(code);
    if (c == kNotYetConverted) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8),
                                        static_cast<unsigned char>(code & 0xFF)};
        c = ConvertOneCharacter(Converter(), bytes, 2).value_or(kReplacement);
    }
    AppendUtf8(out, c);
}

void ShiftJisConverter::AppendSingleByte(std::string& out, std::uint8_t byte) {
    if (byte < 0x80) {
        out.push_back(static_cast<char>(byte));
        return;
    }
    char32_t& c = Cached(kSingleByteBase + byte);
    if (c == kNotYetConverted) {
        c = ConvertOneCharacter(Converter(), &byte, 1).value_or(kReplacement);
    }
    AppendUtf8(out, c);
}

void* OpenIconvToUtf32(const char* encoding) {
    iconv_t handle = iconv_open("UTF-32LE", encoding);
    if (handle == reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1))) {
        throw std::runtime_error(std::string("iconv cannot convert from ") + encoding +
                                 " on this system");
    }
    return handle;
}

// One code is one character or nothing: iconv must take every byte and give exactly one code
// point, else the code is undefined in its character set.
std::optional<char32_t> ConvertOneCharacter(void* handle, const unsigned char* bytes,
                                            std::size_t count) {
    iconv(Handle(handle), nullptr, nullptr, nullptr, nullptr);
    char in[2];
    std::memcpy(in, bytes, count);
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = count;
    std::size_t outLeft = sizeof out;
    std::size_t rc = iconv(Handle(handle), &inPtr, &inLeft, &outPtr, &outLeft);
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0 || sizeof out - outLeft != 4) {
        return std::nullopt;
    }
    auto* u = reinterpret_cast<unsigned char*>(out);
    return static_cast<char32_t>(u[0] | (u[1] << 8) | (u[2] << 16) | (u[3] << 24));
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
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

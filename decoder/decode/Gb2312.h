#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmira::decoder {

// GB 2312 in its EUC-CN form to UTF-8 through the system's iconv, for Hanzi mode. A code is two
// bytes of 0xA1-0xFE; each is converted once per converter and then taken from a table. One
// converter belongs to one decoder and is not shared between threads.
class Gb2312Converter {
public:
    Gb2312Converter();
    ~Gb2312Converter();
    Gb2312Converter(const Gb2312Converter&) = delete;
    Gb2312Converter& operator=(const Gb2312Converter&) = delete;

    // Appends the character of the code lead × 256 + trail; false, appending nothing, when
    // GB 2312 has no character there.
    bool AppendDoubleByte(std::string& out, std::uint16_t code);

private:
    void* iconv_;                  // iconv_t, opened from EUC-CN to UTF-32LE
    std::vector<char32_t> cache_;  // 94 × 94 codes, row by row from 0xA1A1
};

}  // namespace velmira::decoder

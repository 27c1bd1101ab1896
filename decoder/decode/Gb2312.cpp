#include "decoder/decode/Gb2312.h"

#include <iconv.h>

#include <optional>

#include "decoder/decode/ShiftJis.h"

namespace velmira::decoder {

namespace {
constexpr char32_t kNotYetConverted = 0xFFFFFFFF;
constexpr char32_t kUndefined = 0xFFFFFFFE;
constexpr unsigned kFirstByte = 0xA1;
constexpr unsigned kLastByte = 0xFE;
constexpr std::size_t kCellsPerRow = kLastByte - kFirstByte + 1;  // 94
}  // namespace

Gb2312Converter::Gb2312Converter() : iconv_(OpenIconvToUtf32("EUC-CN")) {}

Gb2312Converter::~Gb2312Converter() {
    iconv_close(static_cast<iconv_t>(iconv_));
}

bool Gb2312Converter::AppendDoubleByte(std::string& out, std::uint16_t code) {
    const unsigned lead = code >> 8;
    const unsigned trail = code & 0xFF;
    // Outside 0xA1-0xFE a byte is not half of a GB 2312 code in EUC-CN.
    if (lead < kFirstByte || lead > kLastByte || trail < kFirstByte || trail > kLastByte) {
        return false;
    }
    if (cache_.empty()) cache_.assign(kCellsPerRow * kCellsPerRow, kNotYetConverted);
    char32_t& c = cache_[(lead - kFirstByte) * kCellsPerRow + (trail - kFirstByte)];
    if (c == kNotYetConverted) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(lead),
                                        static_cast<unsigned char>(trail)};
        c = ConvertOneCharacter(iconv_, bytes, 2).value_or(kUndefined);
    }
    if (c == kUndefined) return false;
    AppendUtf8(out, c);
    return true;
}

}  // namespace velmira::decoder

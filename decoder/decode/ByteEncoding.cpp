#include "decoder/decode/ByteEncoding.h"

namespace velmira::decoder {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Utf8Sequence Utf8SequenceAt(std::string_view bytes) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned lead = byte(0);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    unsigned low = 0x80, high = 0xBF;  // range of the second byte
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    if (bytes.size() < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned b = byte(k);
        if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return {};
        c = (c << 6) | (b & 0x3F);
    }
    return {length, c};
}

namespace {

void AppendUtf8Text(std::string& out, std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Sequence s = Utf8SequenceAt(bytes);
        if (s.Length == 0) {
            AppendUtf8(out, kReplacement);
            bytes.remove_prefix(1);
        } else {
            out.append(bytes.substr(0, s.Length));
            bytes.remove_prefix(s.Length);
        }
    }
}

// Byte mode's Shift-JIS rule: a byte of 0x80-0x9F or 0xE0-0xFF opens a two-byte code that the
// next byte completes, untested; a lead byte left at the end gives nothing.
void AppendShiftJisText(std::string& out, std::string_view bytes, ShiftJisConverter& shiftJis) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        if ((b >= 0x80 && b <= 0x9F) || b >= 0xE0) {
            if (k + 1 == bytes.size()) return;
            const auto trail = static_cast<unsigned char>(bytes[++k]);
            shiftJis.AppendDoubleByte(out, static_cast<std::uint16_t>(b * 256 + trail));
        } else {
            shiftJis.AppendSingleByte(out, b);
        }
    }
}

}  // namespace

std::string_view ByteEncodingName(ByteEncoding encoding) {
    switch (encoding) {
        case ByteEncoding::ShiftJis:
            return "shift-jis";
        case ByteEncoding::Utf8:
            return "utf-8";
        case ByteEncoding::Iso8859_1:
            return "iso-8859-1";
        case ByteEncoding::UsAscii:
            return "us-ascii";
        case ByteEncoding::Auto:
            return "auto";
    }
    return "auto";
}

std::optional<ByteEncoding> EncodingOfEci(long designator) {
    // The assignments of the AIM ECI register that this reader knows.
    switch (designator) {
        case 3:
            return ByteEncoding::Iso8859_1;
        case 20:
            return ByteEncoding::ShiftJis;
        case 26:
            return ByteEncoding::Utf8;
        case 27:
            return ByteEncoding::UsAscii;
        default:
            return std::nullopt;
    }
}

std::optional<std::string_view> EncodingsRead::Name() const {
    if (bits_ == 0) return std::nullopt;
    if ((bits_ & (bits_ - 1)) != 0) return "mixed";
    for (unsigned e = 0; e <= static_cast<unsigned>(ByteEncoding::Auto); ++e) {
        if (bits_ == 1u << e) return ByteEncodingName(static_cast<ByteEncoding>(e));
    }
    return std::nullopt;
}

bool IsUtf8BeyondAscii(std::string_view bytes) {
    bool beyondAscii = false;
    while (!bytes.empty()) {
        const Utf8Sequence s = Utf8SequenceAt(bytes);
        if (s.Length == 0) return false;
        beyondAscii = beyondAscii || s.Length > 1;
        bytes.remove_prefix(s.Length);
    }
    return beyondAscii;
}

ByteEncoding ResolveEncoding(ByteEncoding setting, std::string_view bytes) {
    if (setting != ByteEncoding::Auto) return setting;
    return IsUtf8BeyondAscii(bytes) ? ByteEncoding::Utf8 : ByteEncoding::ShiftJis;
}

void AppendBytesAsText(std::string& out, std::string_view bytes, ByteEncoding encoding,
                       ShiftJisConverter& shiftJis) {
    switch (ResolveEncoding(encoding, bytes)) {
        case ByteEncoding::ShiftJis:
        case ByteEncoding::Auto:  // resolved above
            AppendShiftJisText(out, bytes, shiftJis);
            return;
        case ByteEncoding::Utf8:
            AppendUtf8Text(out, bytes);
            return;
        case ByteEncoding::Iso8859_1:
            for (const char b : bytes)
                AppendUtf8(out, static_cast<unsigned char>(b));
            return;
        case ByteEncoding::UsAscii:
            for (const char b : bytes) {
                const auto u = static_cast<unsigned char>(b);
                AppendUtf8(out, u < 0x80 ? u : kReplacement);
            }
            return;
    }
}

}  // namespace velmira::decoder

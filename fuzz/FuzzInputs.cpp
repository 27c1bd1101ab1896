#include "fuzz/FuzzInputs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "decoder/decode/SegmentDecoder.h"
#include "decoder/geometry/FormatInformation.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

constexpr int kLowestVersion = -5;
constexpr int kVersionChoices = 46;  // -5 to 40

std::uint8_t ByteAt(std::span<const std::uint8_t> bytes, std::size_t i) {
    return i < bytes.size() ? bytes[i] : 0;
}

bool BitAt(std::span<const std::uint8_t> bytes, std::size_t bit) {
    const std::size_t i = bit / 8;
    return i < bytes.size() && ((bytes[i] >> (7 - bit % 8)) & 1) != 0;
}

}  // namespace

ModuleGridInput ReadModuleGridInput(std::span<const std::uint8_t> bytes) {
    ModuleGridInput in;
    in.Version = ByteAt(bytes, 0) % kVersionChoices + kLowestVersion;
    in.Side = 17 + 4 * in.Version;
    in.Pitch = 1 + (ByteAt(bytes, 1) & 1);
    in.Margin = (ByteAt(bytes, 1) >> 1) & 3;
    if (in.Side < 1) return in;

    const std::span<const std::uint8_t> grid = bytes.size() > 4 ? bytes.subspan(4) : bytes.first(0);
    const auto side = static_cast<std::size_t>(in.Side);
    in.Dark.resize(side * side);
    for (std::size_t k = 0; k < in.Dark.size(); ++k)
        in.Dark[k] = BitAt(grid, k) ? 1 : 0;

    const unsigned format = (unsigned{ByteAt(bytes, 2)} << 8) | ByteAt(bytes, 3);
    for (std::size_t k = 0; k < std::size(kFormatPositions); ++k) {
        const auto [column, row] = kFormatPositions[k];
        if (column < in.Side && row < in.Side) {
            in.Dark[static_cast<std::size_t>(row) * side + column] = (format >> (14 - k)) & 1;
        }
    }
    return in;
}

std::vector<std::uint8_t> WriteModuleGridInput(int version, int side,
                                               const std::vector<std::uint8_t>& dark) {
    const auto cells = static_cast<std::size_t>(side) * side;
    std::vector<std::uint8_t> bytes(4 + (cells + 7) / 8, 0);
    bytes[0] = static_cast<std::uint8_t>(version - kLowestVersion);
    unsigned format = 0;
    for (const auto& [column, row] : kFormatPositions) {
        const bool inside = column < side && row < side;
        format = (format << 1) | (inside && dark[static_cast<std::size_t>(row) * side + column]);
    }
    bytes[2] = static_cast<std::uint8_t>(format >> 8);
    bytes[3] = static_cast<std::uint8_t>(format & 0xFF);
    for (std::size_t k = 0; k < cells; ++k) {
        if (dark[k]) bytes[4 + k / 8] |= static_cast<std::uint8_t>(0x80u >> (k % 8));
    }
    return bytes;
}

SegmentInput ReadSegmentInput(std::span<const std::uint8_t> bytes) {
    SegmentInput in;
    in.Version = static_cast<std::int8_t>(ByteAt(bytes, 0));
    const std::size_t leftOff = ByteAt(bytes, 1) & 7;
    if (bytes.size() > 2) in.Codewords.assign(bytes.begin() + 2, bytes.end());
    const std::size_t total = in.Codewords.size() * 8;
    const std::size_t kept = total > leftOff ? total - leftOff : 0;
    in.Bits.reserve(kept);
    for (std::size_t bit = 0; bit < kept; ++bit)
        in.Bits.push_back(BitAt(in.Codewords, bit) ? '1' : '0');
    return in;
}

std::vector<std::uint8_t> WriteSegmentInput(int version,
                                            const std::vector<std::uint8_t>& codewords) {
    std::vector<std::uint8_t> bytes{static_cast<std::uint8_t>(static_cast<std::int8_t>(version)),
                                    0};
    bytes.insert(bytes.end(), codewords.begin(), codewords.end());
    return bytes;
}

bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t lowest = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            c = lead & 0x1F;
            lowest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            c = lead & 0x0F;
            lowest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            c = lead & 0x07;
            lowest = 0x10000;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

void DecodeSegmentsAndCheck(DecodeContext& context) {
    const int result = DecodeSegments(context).Value();
    if (result != kResultDecoded && result != kResultUnsupportedMode) {
        Fail("result " + std::to_string(result));
    }
    if (!IsUtf8(context.DecodedText)) Fail("decoded text is not UTF-8");
}

void Fail(const std::string& what) {
    std::fprintf(stderr, "velmira fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace velmira::fuzz

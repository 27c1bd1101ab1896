#include "decoder/geometry/FormatInformation.h"

namespace velmira::decoder {

void ReadFormatInformation(DecodeContext& context) {
    DecodeContext& c = context;
    for (std::size_t i = 0; i < 15; ++i) {
        c.FormatModules[i] = c.ModuleMatrix(kFormatPositions[i].Column, kFormatPositions[i].Row);
    }
    c.FormatMaskText = "101010000010010";
    for (std::size_t i = 0; i < 15; ++i) {
        const Int16 maskBit = c.FormatMaskText[i] == '1' ? 1 : 0;
        c.FormatBits[i] = Mod(maskBit + c.FormatModules[i], Int16(2));
    }
    const Int16 v = c.FormatBits[0] * 2 + c.FormatBits[1];
    c.EcLevel = std::string(1, LevelOfIndicator(static_cast<std::uint32_t>(v.Value())));
    c.MaskPattern = c.FormatBits[2] * 4 + c.FormatBits[3] * 2 + c.FormatBits[4];
}

std::uint32_t FirstFormatWord(const DecodeContext& context) {
    std::uint32_t bits = 0;
    for (const Int16 m : context.FormatModules)
        bits = bits << 1 | (m == 1 ? 1 : 0);
    return bits;
}

std::uint32_t SecondFormatWord(const DecodeContext& context) {
    return SecondFormatWord(context.SampledModules);
}

std::uint32_t FirstFormatWord(const Grid2D<std::int16_t>& modules) {
    std::uint32_t bits = 0;
    for (const FormatPosition p : kFormatPositions)
        bits = bits << 1 | (modules.At(p.Column, p.Row) == 1 ? 1 : 0);
    return bits;
}

std::uint32_t SecondFormatWord(const Grid2D<std::int16_t>& modules) {
    const auto n = static_cast<int>(modules.Width());
    std::uint32_t bits = 0;
    for (int k = 0; k < 15; ++k) {
        const FormatPosition p = SecondFormatPosition(k, n);
        bits = bits << 1 | (modules.At(p.Column, p.Row) == 1 ? 1 : 0);
    }
    return bits;
}

std::optional<BchMatch> CorrectedFormat(std::uint32_t firstWord, std::uint32_t secondWord) {
    const BchMatch first = NearestFormatCodeword(firstWord ^ kFormatInformationMask);
    const BchMatch second = NearestFormatCodeword(secondWord ^ kFormatInformationMask);
    constexpr int kCorrectableBits = 3;
    const BchMatch& chosen = first.Distance <= second.Distance ? first : second;
    if (chosen.Distance > kCorrectableBits) return std::nullopt;
    return chosen;
}

std::optional<BchMatch> CorrectedFormat(const DecodeContext& context) {
    return CorrectedFormat(FirstFormatWord(context), SecondFormatWord(context));
}

std::string LevelOfFormatData(std::uint32_t formatData) {
    return std::string(1, LevelOfIndicator(formatData >> 3));
}

int MaskOfFormatData(std::uint32_t formatData) {
    return static_cast<int>(formatData & 7);
}

BchMatch TrustedFormat(const DecodeContext& context) {
    const std::optional<BchMatch> chosen = CorrectedFormat(context);
    if (!chosen) {
        throw DecodeError(DecodeErrorKind::Damaged,
                          "both copies of the format information lie more than 3 bits from a "
                          "codeword");
    }
    return *chosen;
}

void CorrectFormatInformation(DecodeContext& context) {
    DecodeContext& c = context;
    const BchMatch chosen = TrustedFormat(c);
    if (chosen.Codeword == (FirstFormatWord(c) ^ kFormatInformationMask)) return;
    for (int k = 0; k < 15; ++k)
        c.FormatBits[static_cast<std::size_t>(k)] = (chosen.Codeword >> (14 - k)) & 1;
    c.EcLevel = LevelOfFormatData(chosen.Data);
    c.MaskPattern = MaskOfFormatData(chosen.Data);
}

}  // namespace velmira::decoder

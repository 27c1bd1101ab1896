#include "decoder/decode/MicroQrDecode.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "decoder/AnalyzeResult.h"
#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/DecodeStages.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/ecc/BchCode.h"
#include "decoder/ecc/ReedSolomon.h"
#include "decoder/geometry/DataMaskPatterns.h"
#include "decoder/geometry/MicroQrTables.h"

namespace velmira::decoder {

namespace {

constexpr int kFormatBits = 15;
constexpr int kFormatCheckBits = 10;
// Every format codeword differs from every other in at least 7 bits.
constexpr int kFormatCorrectableBits = 3;

[[noreturn]] void Fail(DecodeErrorKind kind, const std::string& what) {
    throw DecodeError(kind, what);
}

// ---- Format information -------------------------------------------------------------------

// The format modules (ISO/IEC 18004, 7.9.2): bit 14 first, along row 8 from column 1 to 8,
// then up column 8 from row 7 to 1.
std::uint32_t FormatWord(const Grid2D<std::int16_t>& modules) {
    std::uint32_t bits = 0;
    for (int column = 1; column <= 8; ++column)
        bits = bits << 1 | (modules.At(column, 8) == 1 ? 1u : 0u);
    for (int row = 7; row >= 1; --row)
        bits = bits << 1 | (modules.At(8, row) == 1 ? 1u : 0u);
    return bits;
}

struct MicroFormat {
    MicroQrSymbolNumber Symbol;
    int Mask = 0;
    int Distance = 0;  // bits the read word differs from its codeword in
};

// The format codeword nearest the unmasked word among those of the grid's version: the 5 data
// bits are the symbol number and the mask reference, under the BCH code of QR Code's format
// information, whose codewords FormatInformationTable lists.
std::optional<MicroFormat> NearestFormat(std::uint32_t unmasked, int version) {
    std::optional<MicroFormat> best;
    for (const FormatInformationRow& row : FormatInformationTable()) {
        const std::uint32_t codeword = row.Masked ^ kFormatInformationMask;
        const std::uint32_t data = codeword >> kFormatCheckBits;
        const MicroQrSymbolNumber& symbol = kMicroQrSymbolNumbers[data >> 2];
        if (symbol.Version != version) continue;
        const int distance = std::popcount(codeword ^ unmasked);
        if (!best || distance < best->Distance) {
            best = MicroFormat{symbol, static_cast<int>(data & 3), distance};
        }
    }
    return best;
}

std::string BitText(std::uint32_t bits, int count) {
    std::string text;
    for (int k = count - 1; k >= 0; --k)
        text += (bits >> k) & 1 ? '1' : '0';
    return text;
}

// ---- Codeword placement -------------------------------------------------------------------

// The finder pattern with its separator, the format information round it, and the timing
// patterns along row 0 and column 0.
bool IsFunctionModule(int column, int row) {
    return row == 0 || column == 0 || (row <= 8 && column <= 8);
}

// The data modules in placement order (ISO/IEC 18004, 7.7.3): pairs of columns from the right
// edge leftward, up the first pair, down the next, the right module of a pair before the left;
// column 0 holds the vertical timing pattern and no pair. Each as (column, row).
std::vector<std::pair<int, int>> PlacementOrder(int size) {
    std::vector<std::pair<int, int>> cells;
    bool upward = true;
    for (int right = size - 1; right >= 1; right -= 2) {
        for (int k = 0; k < size; ++k) {
            const int row = upward ? size - 1 - k : k;
            for (const int column : {right, right - 1}) {
                if (!IsFunctionModule(column, row)) cells.emplace_back(column, row);
            }
        }
        upward = !upward;
    }
    return cells;
}

// The symbol's codewords in placement order, each module unmasked: the data codewords, the
// half codeword of M1 and M3 in the upper 4 bits of its byte, then the error correction ones.
std::vector<std::uint8_t> ReadCodewords(const Grid2D<std::int16_t>& modules,
                                        const MicroQrCodewords& layout, int maskPattern) {
    const std::vector<std::pair<int, int>> cells =
        PlacementOrder(static_cast<int>(modules.Width()));
    const int bits = layout.DataBits + 8 * layout.EcCodewords;
    if (static_cast<int>(cells.size()) != bits) {
        Fail(DecodeErrorKind::NoLayout, "the grid holds " + std::to_string(cells.size()) +
                                            " data modules, the symbol " + std::to_string(bits));
    }
    std::vector<std::uint8_t> codewords(static_cast<std::size_t>(layout.TotalCodewords), 0);
    const int halfAt = layout.DataBits % 8 != 0 ? layout.DataBits / 8 : -1;
    int k = 0;
    for (int w = 0; w < layout.TotalCodewords; ++w) {
        const int length = w == halfAt ? 4 : 8;
        unsigned value = 0;
        for (int b = 0; b < length; ++b, ++k) {
            const auto [column, row] = cells[static_cast<std::size_t>(k)];
            const bool dark = modules.At(column, row) == 1;
            value = value << 1 | (dark != MaskInverts(maskPattern, row, column) ? 1u : 0u);
        }
        codewords[static_cast<std::size_t>(w)] = static_cast<std::uint8_t>(value << (8 - length));
    }
    return codewords;
}

// ---- Error correction ---------------------------------------------------------------------

// The one block checked and, where it is no codeword, its errors located within (E - p) / 2;
// a correction that puts bits in the unused half of M1's and M3's last data codeword is none.
BlockReport CheckBlock(std::vector<std::uint8_t>& block, const MicroQrCodewords& layout,
                       std::optional<CodewordCheck>& check) {
    BlockReport report;
    report.Data = layout.DataCodewords;
    report.Ec = layout.EcCodewords;
    if (!check || check->EcCount() != layout.EcCodewords) check.emplace(layout.EcCodewords);
    const std::span<const std::uint8_t> whole(block);
    if (check->IsCodeword(whole.first(static_cast<std::size_t>(layout.DataCodewords)),
                          whole.last(static_cast<std::size_t>(layout.EcCodewords)))) {
        report.Errors = 0;
        return report;
    }
    std::vector<std::uint8_t> corrected = block;
    const auto positions = CorrectBlock(corrected, layout.EcCodewords, layout.CorrectionCapacity());
    const bool halfClean =
        layout.DataBits % 8 == 0 ||
        (corrected[static_cast<std::size_t>(layout.DataCodewords - 1)] & 0x0F) == 0;
    if (!positions || !halfClean) return report;
    report.Errors = static_cast<int>(positions->size());
    report.ErrorPositions = *positions;
    for (const int p : *positions)
        report.CorrectedValues.push_back(corrected[static_cast<std::size_t>(p)]);
    return report;
}

// ---- Segments -----------------------------------------------------------------------------

// The segments of the bit stream: mode indicators of 0 to 3 bits, Micro QR's counts, until
// the terminator, or fewer bits than it remain.
std::int16_t DecodeSegments(DecodeContext& c, int version) {
    c.DecodedText.clear();
    c.Segments.clear();
    c.BytesIn = c.Text.Bytes;
    c.BytesReadIn.Clear();
    c.UnknownEci.reset();
    const auto v = static_cast<std::size_t>(version - 1);
    const auto modeBits = static_cast<std::size_t>(kMicroQrModeIndicatorBits[v]);
    const auto terminator = static_cast<std::size_t>(kMicroQrTerminatorBits[v]);
    const auto streamBits = static_cast<long long>(c.BitStream.Size());
    for (;;) {
        const long long offset = streamBits - static_cast<long long>(c.BitStream.Size());
        if (c.BitStream.Size() < terminator ||
            c.BitStream.Field(0, terminator).find('1') == std::string_view::npos) {
            return kResultDecoded;
        }
        const std::string_view indicator = c.BitStream.Field(0, modeBits);
        const std::optional<SegmentMode> mode =
            MicroQrModeOf(version, BitsToInteger(indicator).Value());
        if (!mode) {
            c.Segments.push_back(
                {SegmentMode::Unsupported, 0, offset, 0, {}, std::string(indicator), {}});
            return kResultUnsupportedMode;
        }
        DecodeCountedSegment(c, *mode, offset, modeBits,
                             kMicroQrCountBits[static_cast<int>(*mode)][v]);
    }
}

}  // namespace

DecodeResult DecodeMicroQr(const SampledSymbol& symbol, const DecodeSettings& settings,
                           DecodeContext& c) {
    c.Text = settings.Text;
    c.Integrity = IntegrityReport{};
    c.Segments.clear();
    c.Append.reset();  // Micro QR has no Structured Append
    const int size = symbol.Size;
    const int version = (size - 9) / 2;
    SymbolFailure failure{
        DecodeError(DecodeErrorKind::NoLayout, ""), version, std::nullopt, {}, std::nullopt};
    try {
        if (size < MicroQrSize(1) || size > MicroQrSize(kMicroQrVersions) || size % 2 == 0 ||
            symbol.Modules.Width() != size || symbol.Modules.Height() != size) {
            Fail(DecodeErrorKind::NoLayout,
                 "a grid of " + std::to_string(size) + " modules is no Micro QR symbol");
        }
        IntegrityReport& r = c.Integrity;
        const std::uint32_t word = FormatWord(symbol.Modules);
        const MicroFormat format = InStage(DecodeStage::ReadFormatInformation, [&] {
            const std::optional<MicroFormat> f = NearestFormat(word ^ kMicroQrFormatMask, version);
            if (!f || f->Distance > kFormatCorrectableBits) {
                Fail(DecodeErrorKind::Damaged,
                     "the format information lies more than 3 bits from a codeword of M" +
                         std::to_string(version));
            }
            return *f;
        });
        failure.EcLevel = format.Symbol.Level;
        r.Format = {BitText(word, kFormatBits), {}, format.Distance == 0, false, false};
        r.CheckedLevel = std::string(LevelName(format.Symbol.Level));
        r.CheckedMask = format.Mask;
        r.FormatCorrectable = format.Distance != 0;
        r.FormatCorrected = format.Distance != 0 && settings.Correct;

        const MicroQrCodewords& layout =
            kMicroQrCodewords[static_cast<std::size_t>(format.Symbol.Number)];
        std::vector<std::uint8_t> block = InStage(DecodeStage::ReadCodewords, [&] {
            return ReadCodewords(symbol.Modules, layout,
                                 kMicroQrMaskPatterns[static_cast<std::size_t>(format.Mask)]);
        });
        InStage(DecodeStage::CheckIntegrity, [&] {
            BlockReport report = CheckBlock(block, layout, c.EcCheck);
            r.Codewords = layout.TotalCodewords;
            r.Correctable = report.Errors.has_value();
            if (report.Errors) r.DamagedCodewords = *report.Errors;
            r.Intact = report.Errors == 0 && r.Format.FirstValid;
            r.Blocks.push_back(std::move(report));
            r.Checked = true;
        });
        // The data bits alone (the half codeword's unused 4 bits are none of them), decoded into
        // a read placed where the symbol was found.
        const auto readOf = [&](const std::vector<std::uint8_t>& codewords) {
            InStage(DecodeStage::BuildBitStream, [&] {
                std::string bits;
                for (int k = 0; k < layout.DataBits; ++k) {
                    const auto byte = codewords[static_cast<std::size_t>(k / 8)];
                    bits += (byte >> (7 - k % 8)) & 1 ? '1' : '0';
                }
                c.BitStream.Clear();
                c.BitStream.Append(bits);
            });
            const std::int16_t result =
                InStage(DecodeStage::DecodeSegments, [&] { return DecodeSegments(c, version); });
            c.Version = Int16(version);
            c.SymbolSize = c.SymbolHeight = Int16(size);
            c.EcLevel = r.CheckedLevel;
            c.MaskPattern = Int16(format.Mask);
            c.ModulePitchX = symbol.ModulePitchX;
            c.ModulePitchY = symbol.ModulePitchY;
            c.SampledModules = symbol.Modules;
            SymbolRead read = ReadOfContext(c, result);
            PlaceRead(read, symbol);
            return read;
        };
        if (settings.Correct && !r.Correctable) {
            // Beyond correction: refused, with the codewords as sampled decoded where they do,
            // an unverified read.
            failure.Error = DecodeError(DecodeErrorKind::Damaged, "block 1 of 1 beyond correction");
            failure.Error.SetStage(DecodeStage::CorrectCodewords);
            failure.Integrity = r;
            try {
                SymbolRead unverified = readOf(block);
                MarkUnverified(unverified);
                failure.Unverified = std::move(unverified);
            } catch (const DecodeError&) {
            }
            return failure;
        }
        if (settings.Correct) {
            InStage(DecodeStage::CorrectCodewords, [&] {
                const BlockReport& report = r.Blocks.front();
                for (std::size_t e = 0; e < report.ErrorPositions.size(); ++e)
                    block[static_cast<std::size_t>(report.ErrorPositions[e])] =
                        report.CorrectedValues[e];
                r.Corrected = report.Errors.value_or(0);
            });
        }
        SymbolRead read = readOf(block);
        read.State = StateOf(read.Integrity, settings.Correct);
        return read;
    } catch (const DecodeError& e) {
        failure.Error = e;
        failure.Integrity = c.Integrity;
        return failure;
    }
}

}  // namespace velmira::decoder

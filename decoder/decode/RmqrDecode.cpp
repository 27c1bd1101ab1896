#include "decoder/decode/RmqrDecode.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/ecc/BchCode.h"
#include "decoder/ecc/ReedSolomon.h"
#include "decoder/geometry/RmqrLayout.h"
#include "decoder/geometry/RmqrTables.h"

namespace velmira::decoder {

namespace {

constexpr int kFormatCheckBits = 12;
// Bits in which a word may differ from a format codeword and still be taken for it: the
// codewords lie at least 8 bits apart, so 3 wrong bits never reach another's.
constexpr int kFormatCorrectable = 3;

std::string SizeName(int width, int height) {
    return "R" + std::to_string(height) + "x" + std::to_string(width);
}

std::string BitText(std::uint32_t bits, int count) {
    std::string text;
    for (int k = count - 1; k >= 0; --k)
        text += (bits >> k & 1U) != 0 ? '1' : '0';
    return text;
}

// The format word at `cells`, bit 0 first, with its mask removed.
std::uint32_t FormatWord(const std::vector<std::int16_t>& modules, const std::array<int, 18>& cells,
                         std::uint32_t mask) {
    std::uint32_t word = 0;
    for (std::size_t bit = 0; bit < cells.size(); ++bit) {
        if (modules[static_cast<std::size_t>(cells[bit])] != 0) word |= 1U << bit;
    }
    return word ^ mask;
}

bool IsCodeword(std::uint32_t word) {
    return Bch18Codeword(word >> kFormatCheckBits) == word;
}

// What the format information gives: the level and the version, and whether the read took it
// from a corrected word.
struct RmqrFormat {
    char Level = 'M';
    int Version = 0;
    bool Corrected = false;
};

RmqrFormat ReadFormat(std::uint32_t first, std::uint32_t second, bool correct) {
    const auto of = [](std::uint32_t word, bool corrected) {
        const std::uint32_t data = word >> kFormatCheckBits;
        return RmqrFormat{(data >> 5 & 1U) != 0 ? 'H' : 'M', static_cast<int>(data & 31U) + 1,
                          corrected};
    };
    if (IsCodeword(first)) return of(first, false);
    if (IsCodeword(second)) return of(second, false);
    if (correct) {
        const BchMatch a = NearestBch18Codeword(first);
        const BchMatch b = NearestBch18Codeword(second);
        const BchMatch& best = b.Distance < a.Distance ? b : a;
        if (best.Distance <= kFormatCorrectable) return of(best.Codeword, true);
    }
    throw DecodeError(DecodeErrorKind::Damaged,
                      "both format copies of the rMQR symbol are beyond correction");
}

// The codewords along the walk, each module unmasked, most significant bit first.
std::vector<std::uint8_t> ReadCodewords(const std::vector<std::int16_t>& modules,
                                        const RmqrLayout& layout, int count) {
    if (layout.DataCells.size() < 8 * static_cast<std::size_t>(count)) {
        throw DecodeError(DecodeErrorKind::Index, "the walk of " +
                                                      std::to_string(layout.DataCells.size()) +
                                                      " data modules holds fewer than " +
                                                      std::to_string(count) + " codewords");
    }
    std::vector<std::uint8_t> codewords(static_cast<std::size_t>(count), 0);
    for (std::size_t k = 0; k < codewords.size(); ++k) {
        unsigned codeword = 0;
        for (std::size_t b = 8 * k; b < 8 * k + 8; ++b) {
            const int cell = layout.DataCells[b];
            unsigned bit = modules[static_cast<std::size_t>(cell)] != 0 ? 1U : 0U;
            if (RmqrMaskInverts(cell % layout.Width, cell / layout.Width)) bit ^= 1U;
            codeword = codeword << 1 | bit;
        }
        codewords[k] = static_cast<std::uint8_t>(codeword);
    }
    return codewords;
}

// The blocks of the codewords as the symbol interleaves them: the data codewords of every
// block in turn (the longer blocks last, and their extra codeword after the others), then the
// error correction codewords in turn.
std::vector<std::vector<std::uint8_t>> Deinterleave(const std::vector<std::uint8_t>& codewords,
                                                    const RmqrEcRow& row) {
    std::vector<int> data;
    for (const RmqrBlockGroup& g : {row.First, row.Second}) {
        for (int k = 0; k < g.Count; ++k)
            data.push_back(g.K);
    }
    const int ec = row.First.C - row.First.K;
    std::vector<std::vector<std::uint8_t>> blocks(data.size());
    std::size_t next = 0;
    const int longest = data.back();
    for (int i = 0; i < longest; ++i) {
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            if (i < data[b]) blocks[b].push_back(codewords[next++]);
        }
    }
    for (int i = 0; i < ec; ++i) {
        for (auto& block : blocks)
            block.push_back(codewords[next++]);
    }
    return blocks;
}

// Checks every block, noting in `report` what correction would do, and corrects them in place
// when asked. True when every block was a codeword.
bool CheckBlocks(std::vector<std::vector<std::uint8_t>>& blocks, int ec, bool correct,
                 IntegrityReport& report) {
    bool allCodewords = true;
    report.Correctable = true;
    int damaged = 0;
    for (std::vector<std::uint8_t>& block : blocks) {
        BlockReport b;
        b.Data = static_cast<int>(block.size()) - ec;
        b.Ec = ec;
        if (HasZeroSyndromes(block, ec)) {
            b.Errors = 0;
        } else {
            allCodewords = false;
            std::vector<std::uint8_t> trial = block;
            if (auto positions = CorrectBlock(trial, ec)) {
                b.Errors = static_cast<int>(positions->size());
                for (const int k : *positions)
                    b.CorrectedValues.push_back(trial[static_cast<std::size_t>(k)]);
                b.ErrorPositions = std::move(*positions);
                damaged += *b.Errors;
                if (correct) block = std::move(trial);
            } else {
                report.Correctable = false;
            }
        }
        report.Blocks.push_back(std::move(b));
    }
    if (report.Correctable) report.DamagedCodewords = damaged;
    return allCodewords;
}

// The segments of the bit stream: 3-bit mode indicators (000 the terminator; 001 numeric,
// 010 alphanumeric, 011 byte, 100 Kanji, 111 an ECI header, followed as the settings say),
// counts of the size's bits, until the terminator or fewer bits than an indicator remain. FNC1
// (101, 110) stops decoding as a mode not read.
std::int16_t DecodeRmqrSegments(DecodeContext& c, int version) {
    constexpr std::size_t kIndicatorBits = 3;
    constexpr int kEciIndicator = 0b111;
    constexpr std::array<SegmentMode, 4> kModes = {SegmentMode::Numeric, SegmentMode::Alphanumeric,
                                                   SegmentMode::Byte, SegmentMode::Kanji};
    const RmqrCountRow& row = RmqrCharacterCountTable()[static_cast<std::size_t>(version - 1)];
    c.DecodedText.clear();
    c.Segments.clear();
    c.BytesIn = c.Text.Bytes;
    c.BytesReadIn.Clear();
    c.UnknownEci.reset();
    const auto streamBits = static_cast<long long>(c.BitStream.Size());
    for (;;) {
        if (c.BitStream.Size() < kIndicatorBits) return kResultDecoded;
        const long long offset = streamBits - static_cast<long long>(c.BitStream.Size());
        const std::string_view indicator = c.BitStream.Field(0, kIndicatorBits);
        const int value = BitsToInteger(indicator).Value();
        if (value == 0) return kResultDecoded;
        if (value == kEciIndicator && c.Text.FollowEci) {
            if (const std::optional<std::int16_t> stop = ReadEciHeader(c, kIndicatorBits)) {
                c.Segments.push_back(
                    {SegmentMode::Unsupported, 0, offset, 0, {}, std::string(indicator), {}});
                return *stop;
            }
            continue;
        }
        if (value > static_cast<int>(kModes.size())) {
            c.Segments.push_back(
                {SegmentMode::Unsupported, 0, offset, 0, {}, std::string(indicator), {}});
            return kResultUnsupportedMode;
        }
        const auto k = static_cast<std::size_t>(value - 1);
        DecodeCountedSegment(c, kModes[k], offset, kIndicatorBits, row.Bits[k]);
    }
}

}  // namespace

DecodeResult DecodeRmqr(const SampledSymbol& symbol, const DecodeSettings& settings,
                        DecodeContext& c) {
    IntegrityReport report;
    int version = 0;
    std::optional<ErrorCorrectionLevel> level;
    try {
        const std::optional<int> sampled = RmqrVersionOfSize(symbol.Size, symbol.Height);
        if (!sampled || symbol.Modules.Width() != symbol.Size ||
            symbol.Modules.Height() != symbol.Height) {
            throw DecodeError(DecodeErrorKind::NoLayout,
                              SizeName(symbol.Size, symbol.Height) + " is no size of rMQR");
        }
        version = *sampled;
        std::vector<std::int16_t> modules;
        modules.reserve(static_cast<std::size_t>(symbol.Size * symbol.Height));
        for (long long y = 0; y < symbol.Height; ++y) {
            const auto row = symbol.Modules.Row(y);
            modules.insert(modules.end(), row.begin(), row.end());
        }
        const RmqrLayout layout = MakeRmqrLayout(version);
        const std::uint32_t first = FormatWord(modules, layout.FormatFinder, kRmqrFormatMaskFinder);
        const std::uint32_t second =
            FormatWord(modules, layout.FormatSubFinder, kRmqrFormatMaskSubFinder);
        report.Format = {BitText(first, 18), BitText(second, 18), IsCodeword(first),
                         IsCodeword(second), first == second};
        const RmqrFormat format = InStage(DecodeStage::ReadFormatInformation, [&] {
            return ReadFormat(first, second, settings.Correct);
        });
        level = format.Level == 'H' ? ErrorCorrectionLevel::H : ErrorCorrectionLevel::M;
        report.CheckedLevel = std::string(1, format.Level);
        report.FormatCorrectable = format.Corrected;
        report.FormatCorrected = format.Corrected;
        if (format.Version != version) {
            throw DecodeError(DecodeErrorKind::NoLayout,
                              "the format information gives " +
                                  SizeName(RmqrWidth(format.Version), RmqrHeight(format.Version)) +
                                  ", the symbol is " + SizeName(symbol.Size, symbol.Height));
        }
        const RmqrEcRow& row = RmqrBlocks(version, format.Level);
        const int ec = row.First.C - row.First.K;
        std::vector<std::vector<std::uint8_t>> blocks = InStage(DecodeStage::ReadCodewords, [&] {
            return Deinterleave(ReadCodewords(modules, layout, row.Codewords), row);
        });
        report.Codewords = row.Codewords;
        const bool allCodewords = InStage(DecodeStage::CheckIntegrity, [&] {
            return CheckBlocks(blocks, ec, settings.Correct, report);
        });
        report.Intact = allCodewords && report.Format.FirstValid;
        report.Checked = true;
        if (settings.Correct) {
            InStage(DecodeStage::CorrectCodewords, [&] {
                if (!report.Correctable) {
                    throw DecodeError(DecodeErrorKind::Damaged,
                                      "an rMQR block is beyond correction");
                }
            });
            report.Corrected = report.DamagedCodewords.value_or(0);
        } else if (!report.Format.FirstValid && !report.Format.SecondValid) {
            throw DecodeError(DecodeErrorKind::Damaged,
                              "both format copies of the rMQR symbol are beyond correction");
        }
        c.Text = settings.Text;
        c.BitStream.Clear();
        for (const auto& block : blocks) {
            for (int k = 0; k < static_cast<int>(block.size()) - ec; ++k) {
                c.BitStream.Append(BitText(block[static_cast<std::size_t>(k)], 8));
            }
        }
        c.Segments.clear();
        c.Version = Int16(version);
        const std::int16_t result =
            InStage(DecodeStage::DecodeSegments, [&] { return DecodeRmqrSegments(c, version); });
        SymbolRead r;
        r.Result = result;
        r.DecodedText = c.DecodedText;
        r.Type = SymbolType::Rmqr;
        r.Version = version;
        r.Width = symbol.Size;
        r.Height = symbol.Height;
        r.EcLevel = *level;
        r.Integrity = std::move(report);
        r.Segments = c.Segments;
        r.BytesReadIn = c.BytesReadIn;
        r.UnknownEci = c.UnknownEci;
        r.ModulePitchX = symbol.ModulePitchX;
        r.ModulePitchY = symbol.ModulePitchY;
        r.SampledModules = symbol.Modules;
        r.Corners = symbol.Corners;
        r.Orientation = symbol.Orientation;
        r.Mirrored = symbol.Mirrored;
        r.Reversed = symbol.Reversed;
        r.Locator = symbol.Locator;
        r.Sampling = symbol.Sampling;
        return r;
    } catch (const DecodeError& e) {
        return SymbolFailure{e, version, level, report, std::nullopt};
    }
}

}  // namespace velmira::decoder

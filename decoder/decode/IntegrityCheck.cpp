#include "decoder/decode/IntegrityCheck.h"

#include <algorithm>
#include <optional>
#include <string>

#include "decoder/decode/CodewordReader.h"
#include "decoder/ecc/BchCode.h"
#include "decoder/ecc/ReedSolomon.h"
#include "decoder/geometry/BlockLayout.h"
#include "decoder/geometry/BlockTable.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/ModuleMap.h"
#include "decoder/geometry/VersionInformation.h"

namespace velmira::decoder {

namespace {

std::string BitText(std::uint32_t bits, int count) {
    std::string text;
    for (int k = count - 1; k >= 0; --k)
        text += (bits >> k) & 1 ? '1' : '0';
    return text;
}

CopyReport CheckCopies(std::uint32_t first, std::uint32_t second, int count, bool firstValid,
                       bool secondValid) {
    return {BitText(first, count), BitText(second, count), firstValid, secondValid,
            first == second};
}

// The error correction codewords in reading order, each module unmasked, off the map of the
// version and level: they follow the data codewords in its walk.
void ReadEcCodewords(DecodeContext& c, std::size_t count) {
    const ModuleMap& map = MapFor(c.Maps, c.Version.Value(), c.EcLevel);
    const std::size_t first = 8 * static_cast<std::size_t>(c.DataCodewordCount.Value());
    const auto cells = map.DataCells();
    const auto masks = map.MaskBits();
    if (map.Size() != c.SymbolSize.Value()) {
        throw DecodeError(DecodeErrorKind::Index, "a grid of " +
                                                      std::to_string(c.SymbolSize.Value()) +
                                                      " modules is no symbol of version " +
                                                      std::to_string(c.Version.Value()));
    }
    if (cells.size() < first + 8 * count) {
        throw DecodeError(DecodeErrorKind::Index,
                          "the walk passed column 0 after " +
                              std::to_string((cells.size() - std::min(first, cells.size())) / 8) +
                              " of " + std::to_string(count) + " error correction codewords");
    }
    const std::int16_t* modules = c.ModuleMatrix.Row(0).data();
    const int pattern = c.MaskPattern.Value() & 7;
    c.EcCodewords.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        unsigned codeword = 0;
        for (std::size_t b = first + 8 * k; b < first + 8 * k + 8; ++b) {
            const unsigned module = static_cast<unsigned>(modules[cells[b]]);
            codeword = codeword << 1 | ((module ^ (masks[b] >> pattern)) & 1);
        }
        c.EcCodewords[k] = static_cast<std::uint8_t>(codeword);
    }
}

struct Layout {
    int Blocks;
    int ShortBlocks;  // the first ShortBlocks blocks hold K1 data codewords, the rest K1 + 1
    int K1;
    int Ec;  // error correction codewords of every block
    // Wrong codewords a block can be corrected for: floor(Ec / 2), less the misdecode
    // protection codewords that versions 1 to 3 keep back (ISO/IEC 18004 Table 9, p).
    int Capacity;
};

Layout LayoutOf(const DecodeContext& c) {
    const auto b = FindBlockCharacteristics(c.Version, c.EcLevel);
    const auto e = FindEcCharacteristics(c.Version.Value(), c.EcLevel);
    if (!b || !e) throw DecodeError(DecodeErrorKind::NoLayout, "no block layout for the symbol");
    return {b->B1.Value() + b->B2.Value(), b->B1.Value(), b->K1.Value(), e->E,
            e->CorrectionCapacity()};
}

// Every block one after the other in `blocks`, each its data codewords from the stream, which
// holds them block by block, then its error correction codewords, placed by the map; the
// start of each block in `starts`, one more at the end.
void AssembleBlocks(const DecodeContext& c, const Layout& l, const ModuleMap& map,
                    std::vector<std::uint8_t>& blocks, std::vector<std::size_t>& starts) {
    const auto stream = c.DataCodewords.Elements();
    starts.assign(1, 0);
    for (int b = 0; b < l.Blocks; ++b) {
        const int data = l.K1 + (b < l.ShortBlocks ? 0 : 1);
        starts.push_back(starts.back() + static_cast<std::size_t>(data + l.Ec));
    }
    blocks.assign(starts.back(), 0);
    std::size_t read = 0;
    for (int b = 0; b < l.Blocks; ++b) {
        const int data = l.K1 + (b < l.ShortBlocks ? 0 : 1);
        if (read + static_cast<std::size_t>(data) > stream.size()) {
            throw DecodeError(DecodeErrorKind::Index,
                              "block " + std::to_string(b + 1) + " runs past the data codewords");
        }
        for (int k = 0; k < data; ++k)
            blocks[starts[static_cast<std::size_t>(b)] + static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(stream[read++].Value());
    }
    const int dataCount = c.DataCodewordCount.Value();
    for (std::size_t k = 0; k < c.EcCodewords.size(); ++k) {
        const CodewordPlace p = map.PlaceOf(dataCount + static_cast<int>(k));
        blocks[starts[static_cast<std::size_t>(p.Block)] + static_cast<std::size_t>(p.Index)] =
            c.EcCodewords[k];
    }
}

// Each Reed-Solomon block of the codewords just read: a codeword, or the errors that
// correction locates, or beyond correction. True when every block is a codeword.
bool CheckBlocks(DecodeContext& c) {
    const Layout l = LayoutOf(c);
    ReadEcCodewords(c, static_cast<std::size_t>(l.Blocks * l.Ec));
    IntegrityReport& r = c.Integrity;
    r.Codewords = c.DataCodewordCount.Value() + l.Blocks * l.Ec;
    r.Correctable = true;
    int damaged = 0;
    bool allCodewords = true;
    if (!c.EcCheck || c.EcCheck->EcCount() != l.Ec) c.EcCheck.emplace(l.Ec);
    std::vector<std::uint8_t> blocks;
    std::vector<std::size_t> starts;
    AssembleBlocks(c, l, MapFor(c.Maps, c.Version.Value(), c.EcLevel), blocks, starts);
    std::vector<std::uint8_t> block;
    for (int b = 0; b < l.Blocks; ++b) {
        const auto bi = static_cast<std::size_t>(b);
        block.assign(blocks.begin() + static_cast<std::ptrdiff_t>(starts[bi]),
                     blocks.begin() + static_cast<std::ptrdiff_t>(starts[bi + 1]));
        BlockReport report;
        report.Data = static_cast<int>(block.size()) - l.Ec;
        report.Ec = l.Ec;
        const std::span<const std::uint8_t> whole(block);
        if (c.EcCheck->IsCodeword(whole.first(static_cast<std::size_t>(report.Data)),
                                  whole.last(static_cast<std::size_t>(l.Ec)))) {
            report.Errors = 0;
        } else {
            allCodewords = false;
            if (auto positions = CorrectBlock(block, l.Ec, l.Capacity)) {
                report.Errors = static_cast<int>(positions->size());
                report.ErrorPositions = std::move(*positions);
                for (const int k : report.ErrorPositions)
                    report.CorrectedValues.push_back(block[static_cast<std::size_t>(k)]);
                damaged += *report.Errors;
            } else {
                r.Correctable = false;
            }
        }
        r.Blocks.push_back(std::move(report));
    }
    if (r.Correctable) r.DamagedCodewords = damaged;
    return allCodewords;
}

constexpr int kFormatCheckBits = 10;

[[noreturn]] void Damaged(const std::string& what) {
    throw DecodeError(DecodeErrorKind::Damaged, what);
}

}  // namespace

void KeepSampledModules(DecodeContext& context) {
    context.SampledModules = context.ModuleMatrix;
}

void CheckIntegrity(DecodeContext& context) {
    DecodeContext& c = context;
    IntegrityReport& r = c.Integrity;
    r = IntegrityReport{};
    const std::uint32_t first = FirstFormatWord(c);
    const std::uint32_t second = SecondFormatWord(c);
    r.Format = CheckCopies(first, second, 15, IsFormatCodeword(first ^ kFormatInformationMask),
                           IsFormatCodeword(second ^ kFormatInformationMask));
    r.CheckedLevel = c.EcLevel;
    r.CheckedMask = c.MaskPattern.Value();
    if (!r.Format.FirstValid) {
        const std::uint32_t firstData = (first ^ kFormatInformationMask) >> kFormatCheckBits;
        const std::optional<BchMatch> corrected = CorrectedFormat(c);
        if (corrected && corrected->Data != firstData) {
            r.FormatCorrectable = true;
            r.CheckedLevel = LevelOfFormatData(corrected->Data);
            r.CheckedMask = MaskOfFormatData(corrected->Data);
            r.FormatCorrected =
                r.CheckedLevel == c.EcLevel && r.CheckedMask == c.MaskPattern.Value();
        }
    }
    bool allCodewords = false;
    if (r.FormatCorrectable && !r.FormatCorrected) {
        // A first copy read wrongly in its level or mask bits gives the read another mask, and
        // perhaps another block layout, than the symbol's. Checked under those, every block
        // would look beyond correction; the codewords are read again under the format that
        // correction gives, checked, and the read's own read back, so the read is unchanged.
        const std::string readLevel = c.EcLevel;
        const Int16 readMask = c.MaskPattern;
        c.EcLevel = r.CheckedLevel;
        c.MaskPattern = r.CheckedMask;
        BuildBlockLayout(c, c.Version, c.EcLevel);
        ReadCodewords(c);
        allCodewords = CheckBlocks(c);
        c.EcLevel = readLevel;
        c.MaskPattern = readMask;
        BuildBlockLayout(c, c.Version, c.EcLevel);
        ReadCodewords(c);
    } else {
        allCodewords = CheckBlocks(c);
    }

    if (c.Version >= 7) {
        const VersionInformation read = ReadVersionInformation(c);
        r.VersionInfo = CheckCopies(read.TopRight, read.BottomLeft, 18, read.TopRightValid,
                                    read.BottomLeftValid);
    }
    r.Intact = allCodewords && r.Format.FirstValid;
    r.Checked = true;
}

void CorrectCodewords(DecodeContext& context) {
    DecodeContext& c = context;
    IntegrityReport& r = c.Integrity;
    if (r.FormatCorrectable && !r.FormatCorrected) {
        // The blocks were checked under another layout or mask than the codewords in hand.
        Damaged(
            "the blocks were checked under the corrected format information, which the "
            "read does not use");
    }
    if (!r.Correctable) {
        std::string blocks;
        for (std::size_t b = 0; b < r.Blocks.size(); ++b) {
            if (r.Blocks[b].Errors) continue;
            blocks += (blocks.empty() ? "" : ", ") + std::to_string(b + 1);
        }
        Damaged("block" + std::string(blocks.find(',') == std::string::npos ? " " : "s ") + blocks +
                " of " + std::to_string(r.Blocks.size()) + " beyond correction");
    }
    // The check has corrected every damaged block already; its data codewords go into the
    // stream, which holds the blocks one after the other.
    int start = 0;
    for (const BlockReport& report : r.Blocks) {
        for (std::size_t e = 0; e < report.ErrorPositions.size(); ++e) {
            const int k = report.ErrorPositions[e];
            if (k < report.Data) c.DataCodewords[start + k] = report.CorrectedValues[e];
        }
        r.Corrected += report.Errors.value_or(0);
        start += report.Data;
    }
}

}  // namespace velmira::decoder

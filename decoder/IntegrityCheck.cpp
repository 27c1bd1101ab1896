#include "decoder/IntegrityCheck.h"

#include <algorithm>
#include <optional>
#include <string>

#include "decoder/BlockLayout.h"
#include "decoder/BlockTable.h"
#include "decoder/CodewordReader.h"
#include "decoder/FormatInformation.h"
#include "decoder/PlacementWalk.h"
#include "decoder/ecc/BchCode.h"
#include "decoder/ecc/ReedSolomon.h"

namespace velmira::decoder {

namespace {

struct Position {
    int Column;
    int Row;
};

// The second copy of the format information, ISO/IEC 18004 Figure 25, in the reading order
// of the first (bit 14 first): up column 8 from the bottom edge (bits 14 to 8), then along
// row 8 to the right edge (bits 7 to 0).
Position SecondFormatPosition(int k, int n) {
    return k < 7 ? Position{8, n - 1 - k} : Position{n - 8 + (k - 7), 8};
}

// Version information bit b (0 the least significant), ISO/IEC 18004 Figure 27: a 3 × 6
// block left of the top-right finder, b running along its rows, and its transpose above the
// bottom-left finder.
Position TopRightVersionPosition(int b, int n) {
    return {n - 11 + b % 3, b / 3};
}
Position BottomLeftVersionPosition(int b, int n) {
    return {b / 3, n - 11 + b % 3};
}

std::string BitText(std::uint32_t bits, int count) {
    std::string text;
    for (int k = count - 1; k >= 0; --k)
        text += (bits >> k) & 1 ? '1' : '0';
    return text;
}

std::uint32_t SampledBit(const DecodeContext& c, Position p) {
    return c.SampledModules(p.Column, p.Row) == 1 ? 1 : 0;
}

std::uint32_t FirstFormatWord(const DecodeContext& c) {
    std::uint32_t bits = 0;
    for (const Int16 m : c.FormatModules)
        bits = bits << 1 | (m == 1 ? 1 : 0);
    return bits;
}

std::uint32_t SecondFormatWord(const DecodeContext& c) {
    const int n = c.SymbolSize.Value();
    std::uint32_t bits = 0;
    for (int k = 0; k < 15; ++k)
        bits = bits << 1 | SampledBit(c, SecondFormatPosition(k, n));
    return bits;
}

template <typename Place>
std::uint32_t VersionWord(const DecodeContext& c, Place place) {
    const int n = c.SymbolSize.Value();
    std::uint32_t bits = 0;
    for (int b = 17; b >= 0; --b)
        bits = bits << 1 | SampledBit(c, place(b, n));
    return bits;
}

CopyReport CheckCopies(std::uint32_t first, std::uint32_t second, int count, bool firstValid,
                       bool secondValid) {
    return {BitText(first, count), BitText(second, count), firstValid, secondValid,
            first == second};
}

// The data mask conditions of ISO/IEC 18004 Table 10, i the row and j the column: bit m of
// the result is set when mask pattern m inverts the module.
std::uint8_t MaskBits(int i, int j) {
    const bool inverted[8] = {
        (i + j) % 2 == 0,
        i % 2 == 0,
        j % 3 == 0,
        (i + j) % 3 == 0,
        (i / 2 + j / 3) % 2 == 0,
        i * j % 2 + i * j % 3 == 0,
        (i * j % 2 + i * j % 3) % 2 == 0,
        ((i + j) % 2 + i * j % 3) % 2 == 0,
    };
    std::uint8_t bits = 0;
    for (int m = 0; m < 8; ++m)
        bits = static_cast<std::uint8_t>(bits | (inverted[m] ? 1 << m : 0));
    return bits;
}

// The plan of the error correction modules: the codeword reader's walk continued from where
// it stopped until `modules` data modules are found. Made once per version and level, so it
// walks as the codeword reader does.
void MakeEcModulePlan(DecodeContext& c, EcModulePlan& plan, std::size_t modules) {
    plan.Version = c.Version.Value();
    plan.Level = c.EcLevel;
    plan.Cells.clear();
    plan.Masks.clear();
    const int n = c.SymbolSize.Value();
    const std::int16_t* cells = c.ModuleMatrix.Row(0).data();
    PlacementWalk w{c.WalkColumn.Value(), c.WalkRow.Value(), c.WalkDirection.Value(),
                    c.WalkSide.Value(), 0};
    while (plan.Cells.size() < modules) {
        if (w.Column < 0) {
            plan.Version = 0;
            throw DecodeError(DecodeErrorKind::Index, "the walk passed column 0 after " +
                                                          std::to_string(plan.Cells.size() / 8) +
                                                          " of " + std::to_string(modules / 8) +
                                                          " error correction codewords");
        }
        if (cells[w.Row * n + w.Column] >= 0) {
            plan.Cells.push_back(static_cast<std::uint32_t>(w.Row * n + w.Column));
            plan.Masks.push_back(MaskBits(w.Row, w.Column));
        }
        Move(w, n - 1);
    }
}

// The error correction codewords in reading order, each module unmasked, off the plan.
void ReadEcCodewords(DecodeContext& c, std::size_t count) {
    // A batch mixes a few versions and levels; the plans of the last few are kept, the
    // oldest making way for a new one.
    auto& plans = c.EcModules;
    const auto found = std::find_if(plans.begin(), plans.end(), [&](const EcModulePlan& p) {
        return p.Version == c.Version.Value() && p.Level == c.EcLevel &&
               p.Cells.size() == 8 * count;
    });
    if (found == plans.end()) {
        std::rotate(plans.rbegin(), plans.rbegin() + 1, plans.rend());
        MakeEcModulePlan(c, plans.front(), 8 * count);
    }
    const EcModulePlan& plan = found == plans.end() ? plans.front() : *found;
    const std::int16_t* cells = c.ModuleMatrix.Row(0).data();
    const int pattern = c.MaskPattern.Value() & 7;
    c.EcCodewords.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        unsigned codeword = 0;
        for (std::size_t b = 8 * k; b < 8 * k + 8; ++b) {
            const unsigned module = static_cast<unsigned>(cells[plan.Cells[b]]);
            codeword = codeword << 1 | ((module ^ (plan.Masks[b] >> pattern)) & 1);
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

// Block `index`: its data codewords from the stream, which holds the blocks one after the
// other, then its error correction codewords, interleaved in reading order.
void AssembleBlock(const DecodeContext& c, const Layout& l, int index, int& dataStart,
                   std::vector<std::uint8_t>& block) {
    const int data = l.K1 + (index < l.ShortBlocks ? 0 : 1);
    block.resize(static_cast<std::size_t>(data + l.Ec));
    const auto stream = c.DataCodewords.Elements();
    if (static_cast<std::size_t>(dataStart + data) > stream.size()) {
        throw DecodeError(DecodeErrorKind::Index,
                          "block " + std::to_string(index + 1) + " runs past the data codewords");
    }
    for (int k = 0; k < data; ++k)
        block[static_cast<std::size_t>(k)] =
            static_cast<std::uint8_t>(stream[static_cast<std::size_t>(dataStart + k)].Value());
    for (int j = 0; j < l.Ec; ++j)
        block[static_cast<std::size_t>(data + j)] =
            c.EcCodewords[static_cast<std::size_t>(j * l.Blocks + index)];
    dataStart += data;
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
    int dataStart = 0;
    std::vector<std::uint8_t> block;
    for (int b = 0; b < l.Blocks; ++b) {
        AssembleBlock(c, l, b, dataStart, block);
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

// Level indicators: L 01, M 00, Q 11, H 10.
std::string LevelOf(std::uint32_t formatData) {
    const std::uint32_t level = formatData >> 3;
    return level == 1 ? "L" : level == 0 ? "M" : level == 3 ? "Q" : "H";
}

int MaskOf(std::uint32_t formatData) {
    return static_cast<int>(formatData & 7);
}

// The format codeword that correction takes: of the two copies the one nearer a codeword,
// the first on a tie; none when both lie more than 3 bits from one.
std::optional<BchMatch> CorrectedFormat(const DecodeContext& c) {
    const BchMatch first = NearestFormatCodeword(FirstFormatWord(c) ^ kFormatInformationMask);
    const BchMatch second = NearestFormatCodeword(SecondFormatWord(c) ^ kFormatInformationMask);
    constexpr int kCorrectableBits = 3;
    const BchMatch& chosen = first.Distance <= second.Distance ? first : second;
    if (chosen.Distance > kCorrectableBits) return std::nullopt;
    return chosen;
}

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
            r.CheckedLevel = LevelOf(corrected->Data);
            r.CheckedMask = MaskOf(corrected->Data);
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
        const std::uint32_t topRight = VersionWord(c, TopRightVersionPosition);
        const std::uint32_t bottomLeft = VersionWord(c, BottomLeftVersionPosition);
        r.VersionInfo = CheckCopies(topRight, bottomLeft, 18, IsVersionCodeword(topRight),
                                    IsVersionCodeword(bottomLeft));
    }
    r.Intact = allCodewords && r.Format.FirstValid;
    r.Checked = true;
}

void CorrectFormatInformation(DecodeContext& context) {
    DecodeContext& c = context;
    const std::optional<BchMatch> chosen = CorrectedFormat(c);
    if (!chosen) {
        Damaged("both copies of the format information lie more than 3 bits from a codeword");
    }
    if (chosen->Codeword == (FirstFormatWord(c) ^ kFormatInformationMask)) return;
    for (int k = 0; k < 15; ++k)
        c.FormatBits[static_cast<std::size_t>(k)] = (chosen->Codeword >> (14 - k)) & 1;
    c.EcLevel = LevelOf(chosen->Data);
    c.MaskPattern = MaskOf(chosen->Data);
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

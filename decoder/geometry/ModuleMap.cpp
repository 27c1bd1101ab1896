#include "decoder/geometry/ModuleMap.h"

#include <algorithm>

#include "decoder/geometry/BlockInterleaving.h"
#include "decoder/geometry/BlockTable.h"
#include "decoder/geometry/DataMaskPatterns.h"
#include "decoder/geometry/FunctionRegions.h"
#include "decoder/geometry/PlacementWalk.h"

namespace velmira::decoder {

namespace {

// Reading order to block and index: the data codewords interleaved as the symbol holds them,
// then the error correction codewords, interleaved block by block.
std::vector<CodewordPlace> PlacesOf(const BlockCharacteristics& blocks, int ec) {
    std::vector<CodewordPlace> places;
    ForEachInterleavedDataCodeword(blocks, [&](int block, int index) {
        places.push_back({block, index});
    });
    const int count = blocks.B1.Value() + blocks.B2.Value();
    const auto dataOf = [&](int b) { return blocks.K1.Value() + (b < blocks.B1.Value() ? 0 : 1); };
    for (int j = 0; j < ec; ++j) {
        for (int b = 0; b < count; ++b)
            places.push_back({b, dataOf(b) + j});
    }
    return places;
}

}  // namespace

ModuleMap ModuleMap::Build(int version, std::string_view level) {
    ModuleMap m;
    if (version < 1 || version > 40) return m;
    m.version_ = version;
    m.level_ = std::string(level);
    const int n = 17 + 4 * version;
    m.size_ = n;
    m.kinds_.assign(static_cast<std::size_t>(n * n), ModuleKind::Data);
    for (const FunctionRegion& r : FunctionRegions(version, n)) {
        for (int y = r.FirstRow; y <= r.LastRow; ++y) {
            for (int x = r.FirstColumn; x <= r.LastColumn; ++x)
                m.kinds_[m.Cell(x, y)] = r.Kind;
        }
    }

    m.walkOrdinal_.assign(m.kinds_.size(), -1);
    PlacementWalk w{n - 1, n - 1, -1, 0, 0};
    while (w.Column >= 0) {
        const std::size_t cell = m.Cell(w.Column, w.Row);
        if (m.kinds_[cell] == ModuleKind::Data) {
            m.walkOrdinal_[cell] = static_cast<std::int32_t>(m.dataCells_.size());
            m.dataCells_.push_back(static_cast<std::uint32_t>(cell));
            std::uint8_t bits = 0;
            for (int pattern = 0; pattern < 8; ++pattern) {
                if (MaskInverts(pattern, w.Row, w.Column))
                    bits |= static_cast<std::uint8_t>(1 << pattern);
            }
            m.maskBits_.push_back(bits);
        }
        Move(w, n - 1);
    }

    const auto blocks = FindBlockCharacteristics(version, level);
    const auto ec = FindEcCharacteristics(version, level);
    if (blocks && ec) {
        m.places_ = PlacesOf(*blocks, ec->E);
        m.blocks_ = blocks->B1.Value() + blocks->B2.Value();
        m.dataCodewords_ = static_cast<int>(m.places_.size()) - m.blocks_ * ec->E;
    }
    return m;
}

DataModule ModuleMap::DataAt(int column, int row) const {
    const std::int32_t ordinal = walkOrdinal_[Cell(column, row)];
    if (ordinal < 0) return {-1, -1, -1, -1};
    const int codeword = ordinal / 8;
    const int bit = 7 - ordinal % 8;
    if (codeword >= Codewords()) return {-1, -1, -1, bit};
    const CodewordPlace p = PlaceOf(codeword);
    return {codeword, p.Block, p.Index, bit};
}

const ModuleMap& MapFor(ModuleMaps& maps, int version, std::string_view level) {
    const auto found = std::find_if(maps.begin(), maps.end(), [&](const ModuleMap& m) {
        return m.Version() == version && m.Level() == level;
    });
    if (found != maps.end()) return *found;
    std::rotate(maps.rbegin(), maps.rbegin() + 1, maps.rend());
    maps.front() = ModuleMap::Build(version, level);
    return maps.front();
}

}  // namespace velmira::decoder

#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/geometry/ModuleKind.h"

namespace velmira::decoder {

// A data module's place in the codewords: the codeword in reading order (data codewords
// first, then the error correction codewords), its block and index within the block (data
// codewords first, then the block's error correction codewords), and the bit, 7 the most
// significant. A remainder bit belongs to no codeword: Codeword, Block and Index are -1.
struct DataModule {
    int Codeword;
    int Block;
    int Index;
    int Bit;
};

// Where a codeword of reading order lies in the blocks.
struct CodewordPlace {
    int Block;
    int Index;
};

// The layout of every symbol of one version and level: the kind of each module, and the data
// modules in the order of the placement walk (ISO/IEC 18004, 7.7.3) with the codeword, block
// and bit each carries (7.6: the blocks' data codewords interleaved, then their error
// correction codewords). The same for every symbol of that version and level, so a decoder
// makes it once and reads each later symbol off it.
class ModuleMap {
public:
    ModuleMap() = default;

    // The map of `version` (1 to 40) at `level` ("L", "M", "Q" or "H"). A level without a
    // block layout gives the kinds and the walk, and no codewords.
    static ModuleMap Build(int version, std::string_view level);

    int Version() const { return version_; }
    const std::string& Level() const { return level_; }
    int Size() const { return size_; }

    ModuleKind Kind(int column, int row) const { return kinds_[Cell(column, row)]; }

    // The place of a data module, or Codeword -1 for a remainder bit; not a data module is
    // Bit -1 as well.
    DataModule DataAt(int column, int row) const;

    int DataCodewords() const { return dataCodewords_; }                // D, the data codewords
    int Codewords() const { return static_cast<int>(places_.size()); }  // data and ec
    int Blocks() const { return blocks_; }
    CodewordPlace PlaceOf(int codeword) const {
        return places_[static_cast<std::size_t>(codeword)];
    }

    // The data modules in walk order, each as row × Size + column: codeword k's bits are
    // 8k to 8k + 7, the most significant first; the remainder bits after the last codeword.
    std::span<const std::uint32_t> DataCells() const { return dataCells_; }
    // Per data module in walk order: bit m set when data mask pattern m inverts it.
    std::span<const std::uint8_t> MaskBits() const { return maskBits_; }

private:
    std::size_t Cell(int column, int row) const {
        return static_cast<std::size_t>(row * size_ + column);
    }

    int version_ = 0;
    std::string level_;
    int size_ = 0;
    int dataCodewords_ = 0;
    int blocks_ = 0;
    std::vector<ModuleKind> kinds_;          // per cell, row × Size + column
    std::vector<std::int32_t> walkOrdinal_;  // per cell: its index in DataCells, -1 if none
    std::vector<std::uint32_t> dataCells_;
    std::vector<std::uint8_t> maskBits_;
    std::vector<CodewordPlace> places_;  // per codeword in reading order
};

// The decoder's maps of the last versions and levels met, the newest first: a batch mixes a
// few, and the oldest makes way for a new one.
using ModuleMaps = std::array<ModuleMap, 4>;

// The map of `version` and `level` from `maps`, made there when missing.
const ModuleMap& MapFor(ModuleMaps& maps, int version, std::string_view level);

}  // namespace velmira::decoder

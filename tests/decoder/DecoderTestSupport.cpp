#include "tests/decoder/DecoderTestSupport.h"

#include <algorithm>
#include <stdexcept>

#include "decoder/geometry/ModuleMap.h"
#include "tests/support/DrawSymbol.h"

namespace velmira::testing {

std::string Bits(unsigned value, int n) {
    std::string out;
    for (int bit = n - 1; bit >= 0; --bit) {
        out.push_back(bit < 32 && ((value >> bit) & 1U) != 0 ? '1' : '0');
    }
    return out;
}

namespace {

// cols × rows modules of `pitch` pixels, dark where module(col, row), inside a light margin of
// `margin` pixels on every side.
std::vector<std::uint8_t> GridBmp(int cols, int rows, bool (*module)(int, int, int, int), int pitch,
                                  int margin) {
    const SymbolModules grid(cols, rows, [&](int c, int r) { return module(cols, rows, c, r); });
    return DrawSymbol(grid, {.Pitch = static_cast<double>(pitch),
                             .Left = static_cast<double>(margin),
                             .Top = static_cast<double>(margin)});
}

}  // namespace

const Symbol& Version1() {
    static const Symbol symbol = *EncodeString("VELMIRA 2024", 1, 'M');
    return symbol;
}

bool FinderAndCornerModule(int cols, int rows, int col, int row) {
    if (col == cols - 1 && row == rows - 1) return true;
    if (col > 6 || row > 6) return false;
    const bool ring = col == 0 || col == 6 || row == 0 || row == 6;
    const bool centre = col >= 2 && col <= 4 && row >= 2 && row <= 4;
    return ring || centre;
}

std::vector<std::uint8_t> FinderGridBmp(int cols, int rows, int pitch, int margin) {
    return GridBmp(cols, rows, &FinderAndCornerModule, pitch, margin);
}

bool ThreeFindersModule(int cols, int rows, int col, int row) {
    // A finder's 7 × 7 modules with its corner at (left, top).
    const auto finder = [&](int left, int top) {
        const int c = col - left;
        const int r = row - top;
        if (c < 0 || r < 0 || c > 6 || r > 6) return false;
        return c == 0 || c == 6 || r == 0 || r == 6 || (c >= 2 && c <= 4 && r >= 2 && r <= 4);
    };
    return finder(0, 0) || finder(cols - 7, 0) || finder(0, rows - 7);
}

bool FinderAndTimingModule(int cols, int rows, int col, int row) {
    if (ThreeFindersModule(cols, rows, col, row)) return true;
    if (row == 6 && col >= 8 && col <= cols - 9) return col % 2 == 0;
    if (col == 6 && row >= 8 && row <= rows - 9) return row % 2 == 0;
    return false;
}

std::vector<std::uint8_t> FinderTimingGridBmp(int cols, int rows, int pitch, int margin) {
    return GridBmp(cols, rows, &FinderAndTimingModule, pitch, margin);
}

bool StandardMask(int reference, int i, int j) {
    switch (reference) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return ((i / 2) + (j / 3)) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        case 7:
            return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
    }
    return false;
}

long long CountCells(const Grid2D<std::int16_t>& grid, std::int16_t value) {
    long long n = 0;
    for (long long y = 0; y < grid.Height(); ++y) {
        for (std::int16_t v : grid.Row(y))
            n += v == value ? 1 : 0;
    }
    return n;
}

void IdentityLayout(DecodeContext& ctx, int count) {
    ctx.DataCodewordCount = count;
    ctx.DataCodewordOrder.Reset(count);
    ctx.DataCodewords.Reset(count);
    for (int s = 0; s < count; ++s)
        ctx.DataCodewordOrder[s] = s;
}

std::vector<std::uint8_t> SymbolCodewords(const Symbol& symbol) {
    const decoder::ModuleMap map =
        decoder::ModuleMap::Build(symbol.Version, std::string(1, symbol.FormatLevel));
    const auto cells = map.DataCells();
    const int n = symbol.Width;
    std::vector<std::uint8_t> out;
    for (std::size_t b = 0; b + 8 <= cells.size(); b += 8) {
        unsigned codeword = 0;
        for (std::size_t k = b; k < b + 8; ++k) {
            const int column = static_cast<int>(cells[k]) % n;
            const int row = static_cast<int>(cells[k]) / n;
            const bool dark =
                symbol.IsDark(column, row) != StandardMask(symbol.FormatMask, row, column);
            codeword = codeword << 1 | (dark ? 1U : 0U);
        }
        out.push_back(static_cast<std::uint8_t>(codeword));
    }
    return out;
}

std::vector<std::vector<std::uint8_t>> SplitIntoBlocks(const std::vector<std::uint8_t>& codewords,
                                                       int version, char level, int ecPerBlock) {
    const decoder::ModuleMap map = decoder::ModuleMap::Build(version, std::string(1, level));
    if (map.Codewords() == 0) throw std::invalid_argument("no blocks for this version and level");
    std::vector<std::vector<std::uint8_t>> blocks(static_cast<std::size_t>(map.Blocks()));
    const int data = map.DataCodewords();
    for (int b = 0; b < map.Blocks(); ++b) {
        int length = 0;
        for (int r = 0; r < data; ++r)
            length += map.PlaceOf(r).Block == b ? 1 : 0;
        blocks[static_cast<std::size_t>(b)].resize(static_cast<std::size_t>(length + ecPerBlock));
    }
    const int total = data + map.Blocks() * ecPerBlock;
    for (int r = 0; r < total; ++r) {
        const decoder::CodewordPlace p = map.PlaceOf(r);
        blocks.at(static_cast<std::size_t>(p.Block)).at(static_cast<std::size_t>(p.Index)) =
            codewords.at(static_cast<std::size_t>(r));
    }
    return blocks;
}

std::vector<int> ByteModeCodewords(const std::string& bytes, int version, int capacity) {
    std::string bits = "0100" + Bits(static_cast<unsigned>(bytes.size()), version <= 9 ? 8 : 16);
    for (const char b : bytes)
        bits += Bits(static_cast<unsigned char>(b), 8);
    const std::size_t room = 8 * static_cast<std::size_t>(capacity) - bits.size();
    bits.append(std::min<std::size_t>(4, room), '0');
    while (bits.size() % 8 != 0)
        bits.push_back('0');
    std::vector<int> out;
    for (std::size_t k = 0; k < bits.size(); k += 8)
        out.push_back(std::stoi(bits.substr(k, 8), nullptr, 2));
    for (int pad = 0; static_cast<int>(out.size()) < capacity; ++pad) {
        out.push_back(pad % 2 == 0 ? 0xEC : 0x11);
    }
    return out;
}

}  // namespace velmira::testing

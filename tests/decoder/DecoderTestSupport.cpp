#include "tests/decoder/DecoderTestSupport.h"

#include <stdexcept>

#include "decoder/BlockTable.h"
#include "decoder/CodewordReader.h"
#include "decoder/FunctionPatterns.h"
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

bool FinderAndTimingModule(int cols, int rows, int col, int row) {
    // A finder's 7 × 7 modules with its corner at (left, top).
    const auto finder = [&](int left, int top) {
        const int c = col - left;
        const int r = row - top;
        if (c < 0 || r < 0 || c > 6 || r > 6) return false;
        return c == 0 || c == 6 || r == 0 || r == 6 || (c >= 2 && c <= 4 && r >= 2 && r <= 4);
    };
    if (finder(0, 0) || finder(cols - 7, 0) || finder(0, rows - 7)) return true;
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
    DecodeContext ctx;
    const int n = symbol.Width;
    ctx.SymbolSize = n;
    ctx.ModuleMatrix.Reset(n, n);
    for (int c = 0; c < n; ++c) {
        for (int r = 0; r < n; ++r)
            ctx.ModuleMatrix(c, r) = symbol.IsDark(c, r) ? 1 : 0;
    }
    MarkFunctionPatterns(ctx, symbol.Version);
    ctx.MaskPattern = symbol.FormatMask;
    const long long dataModules = CountCells(ctx.ModuleMatrix, 0) + CountCells(ctx.ModuleMatrix, 1);
    IdentityLayout(ctx, static_cast<int>(dataModules / 8));
    ReadCodewords(ctx);
    std::vector<std::uint8_t> out;
    for (const Int16 v : ctx.DataCodewords.Elements())
        out.push_back(static_cast<std::uint8_t>(v.Value()));
    return out;
}

std::vector<std::vector<std::uint8_t>> SplitIntoBlocks(const std::vector<std::uint8_t>& codewords,
                                                       int version, char level, int ecPerBlock) {
    const auto table = FindBlockCharacteristics(version, std::string(1, level));
    if (!table) throw std::invalid_argument("no blocks for this version and level");
    const int b1 = table->B1.Value();
    const int k1 = table->K1.Value();
    const int count = b1 + table->B2.Value();
    std::vector<std::vector<std::uint8_t>> blocks(static_cast<std::size_t>(count));
    std::size_t next = 0;
    // Group-2 blocks hold one data codeword more; the rows past K1 take only them.
    for (int j = 0; j <= k1; ++j) {
        for (int b = 0; b < count; ++b) {
            if (j < k1 || b >= b1) blocks[b].push_back(codewords.at(next++));
        }
    }
    for (int j = 0; j < ecPerBlock; ++j) {
        for (auto& block : blocks)
            block.push_back(codewords.at(next++));
    }
    return blocks;
}

}  // namespace velmira::testing

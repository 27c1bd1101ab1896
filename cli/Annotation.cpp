#include "cli/Annotation.h"

#include <array>
#include <filesystem>
#include <vector>

#include "decoder/BlockTable.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/PlacementWalk.h"
#include "picture/PictureError.h"
#include "picture/PngWriter.h"
#include "picture/SafeFile.h"

namespace velmira::cli {

namespace {

constexpr int kModulePixels = 8;
constexpr int kBorderModules = 4;

struct Rgb {
    std::uint8_t R, G, B;
};

enum class Kind { Data, Finder, Separator, Timing, Alignment, Format, Version, DarkModule };

// Muted tints, dark and light for each kind. Every dark one has blue below 128 and every
// light one blue of 128 or more, so the picture reads as the symbol did.
struct Tint {
    Rgb Dark;
    Rgb Light;
};
constexpr Tint kTints[] = {
    {{0, 0, 0}, {255, 255, 255}},       // data
    {{40, 60, 110}, {205, 215, 240}},   // finder
    {{90, 90, 60}, {235, 235, 205}},    // separator
    {{30, 90, 60}, {205, 235, 215}},    // timing
    {{100, 50, 100}, {235, 210, 235}},  // alignment
    {{120, 80, 20}, {245, 225, 190}},   // format
    {{20, 90, 100}, {200, 235, 240}},   // version
    {{110, 40, 40}, {240, 205, 205}},   // dark module
};
constexpr Tint kError = {{160, 0, 0}, {255, 150, 150}};
constexpr Rgb kOutline = {255, 140, 0};

Kind KindOf(const decoder::DecodeContext& c, int col, int row) {
    const int n = c.SymbolSize.Value();
    const std::int16_t v = c.ModuleMatrix(col, row);
    if (v >= 0) return Kind::Data;
    if (v == decoder::TimingMarker) return Kind::Timing;
    if (v == decoder::AlignmentMarker) return Kind::Alignment;
    if (v == decoder::VersionMarker) return Kind::Version;
    if (col == 8 && row == n - 8) return Kind::DarkModule;
    const auto inFinder = [&](int x0, int y0) {
        return col >= x0 && col < x0 + 7 && row >= y0 && row < y0 + 7;
    };
    if (inFinder(0, 0) || inFinder(n - 7, 0) || inFinder(0, n - 7)) return Kind::Finder;
    const bool inCorner =
        (col <= 7 && row <= 7) || (col >= n - 8 && row <= 7) || (col <= 7 && row >= n - 8);
    return inCorner ? Kind::Separator : Kind::Format;
}

// Each data and error correction module's codeword as (block, index in block), or -1.
struct CodewordMap {
    std::vector<int> Block;
    std::vector<int> Index;
};

CodewordMap MapCodewords(const decoder::DecodeContext& c) {
    const int n = c.SymbolSize.Value();
    CodewordMap map{std::vector<int>(static_cast<std::size_t>(n * n), -1),
                    std::vector<int>(static_cast<std::size_t>(n * n), -1)};
    const auto blocks = decoder::FindBlockCharacteristics(c.Version, c.EcLevel);
    const auto ec = decoder::FindEcCharacteristics(c.Version.Value(), c.EcLevel);
    if (!blocks || !ec) return map;
    const int count = blocks->B1.Value() + blocks->B2.Value();
    const int k1 = blocks->K1.Value();
    const int dataCount = c.DataCodewordCount.Value();
    const int total = dataCount + count * ec->E;
    const auto dataOf = [&](int b) { return k1 + (b < blocks->B1.Value() ? 0 : 1); };
    // Reading order to (block, index): data codewords through the de-interleave table, the
    // stream holding the blocks one after the other; then the error correction codewords,
    // interleaved block by block.
    const auto place = [&](int r, int& block, int& index) {
        if (r < dataCount) {
            int p = c.DataCodewordOrder[r].Value();
            block = 0;
            while (p >= dataOf(block))
                p -= dataOf(block++);
            index = p;
        } else {
            block = (r - dataCount) % count;
            index = dataOf(block) + (r - dataCount) / count;
        }
    };
    decoder::PlacementWalk w{n - 1, n - 1, -1, 0, 0};
    int bits = 0;
    while (w.Read < total && w.Column >= 0) {
        if (c.ModuleMatrix(w.Column, w.Row) >= 0) {
            const auto cell = static_cast<std::size_t>(w.Row * n + w.Column);
            place(w.Read, map.Block[cell], map.Index[cell]);
            if (++bits == 8) {
                bits = 0;
                ++w.Read;
            }
        }
        decoder::Move(w, n - 1);
    }
    return map;
}

}  // namespace

std::string AnnotationName(const std::string& file) {
    namespace fs = std::filesystem;
    constexpr const char* kSuffix = ".annotated.png";
    if (file == "-") return std::string("stdin") + kSuffix;
    // The directory the run started in; the reader never changes it.
    static const fs::path cwd = fs::current_path().lexically_normal();
    const fs::path given(file);
    const fs::path absolute = (given.is_absolute() ? given : cwd / given).lexically_normal();
    fs::path name = absolute.lexically_relative(cwd);
    if (name.empty() || name == "." || *name.begin() == "..") {
        name = absolute.relative_path();
    }
    return name.string() + kSuffix;
}

void WriteAnnotation(const decoder::DecodeContext& context, const std::string& dir,
                     const std::string& file, const InputSet* inputs) {
    const decoder::DecodeContext& c = context;
    const int n = c.SymbolSize.Value();
    const int side = (n + 2 * kBorderModules) * kModulePixels;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(side * side * 3), 255);
    const auto put = [&](int x, int y, Rgb colour) {
        std::uint8_t* p = &rgb[static_cast<std::size_t>((y * side + x) * 3)];
        p[0] = colour.R;
        p[1] = colour.G;
        p[2] = colour.B;
    };
    const CodewordMap map = MapCodewords(c);
    const auto& blocks = c.Integrity.Blocks;
    const auto blockOf = [&](int col, int row) {
        return map.Block[static_cast<std::size_t>(row * n + col)];
    };
    const auto codewordOf = [&](int col, int row) {
        const auto cell = static_cast<std::size_t>(row * n + col);
        return map.Block[cell] * 256 + map.Index[cell];
    };
    const auto damagedBlock = [&](int b) {
        return b >= 0 && static_cast<std::size_t>(b) < blocks.size() &&
               blocks[static_cast<std::size_t>(b)].Errors.value_or(1) != 0;
    };
    const auto inError = [&](int col, int row) {
        const auto cell = static_cast<std::size_t>(row * n + col);
        const int b = map.Block[cell];
        if (!damagedBlock(b)) return false;
        for (const int i : blocks[static_cast<std::size_t>(b)].ErrorPositions) {
            if (i == map.Index[cell]) return true;
        }
        return false;
    };

    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            const bool dark = c.SampledModules(col, row) == 1;
            const Tint& tint =
                inError(col, row) ? kError : kTints[static_cast<int>(KindOf(c, col, row))];
            const int x0 = (col + kBorderModules) * kModulePixels;
            const int y0 = (row + kBorderModules) * kModulePixels;
            for (int y = 0; y < kModulePixels; ++y) {
                for (int x = 0; x < kModulePixels; ++x)
                    put(x0 + x, y0 + y, dark ? tint.Dark : tint.Light);
            }
            // The outline of a damaged block's codeword, one pixel in from the module's
            // edge where the next module belongs to another codeword.
            if (!damagedBlock(blockOf(col, row))) continue;
            const int own = codewordOf(col, row);
            const auto other = [&](int x, int y) {
                return x < 0 || y < 0 || x >= n || y >= n ||
                       map.Block[static_cast<std::size_t>(y * n + x)] < 0 ||
                       codewordOf(x, y) != own;
            };
            for (int k = 1; k < kModulePixels - 1; ++k) {
                if (other(col - 1, row)) put(x0 + 1, y0 + k, kOutline);
                if (other(col + 1, row)) put(x0 + kModulePixels - 2, y0 + k, kOutline);
                if (other(col, row - 1)) put(x0 + k, y0 + 1, kOutline);
                if (other(col, row + 1)) put(x0 + k, y0 + kModulePixels - 2, kOutline);
            }
        }
    }
    const auto notAnInput = [&](const std::string& path, const struct stat& existing) {
        return inputs && inputs->Holds(path, existing) ? std::string("it is one of the files read")
                                                       : std::string();
    };
    picture::WriteFileSafely(dir, AnnotationName(file), picture::EncodePngRgb(side, side, rgb),
                             notAnInput);
}

}  // namespace velmira::cli

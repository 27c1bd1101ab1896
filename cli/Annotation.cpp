#include "cli/Annotation.h"

#include <array>
#include <filesystem>
#include <vector>

#include "decoder/ModuleMap.h"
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

// The picture being painted: RGB, `side` pixels square.
class Canvas {
public:
    explicit Canvas(int side) : side_(side), rgb_(static_cast<std::size_t>(side * side * 3), 255) {}

    void Put(int x, int y, Rgb colour) {
        std::uint8_t* p = &rgb_[static_cast<std::size_t>((y * side_ + x) * 3)];
        p[0] = colour.R;
        p[1] = colour.G;
        p[2] = colour.B;
    }

    int Side() const { return side_; }
    const std::vector<std::uint8_t>& Rgb() const { return rgb_; }

private:
    int side_;
    std::vector<std::uint8_t> rgb_;
};

// The first pixel of a module's column or row.
int PixelOf(int module) {
    return (module + kBorderModules) * kModulePixels;
}

// What the report says of the codewords: which blocks are damaged, and which codewords of
// them were found in error.
class Damage {
public:
    explicit Damage(const std::vector<decoder::BlockReport>& blocks) : blocks_(blocks) {}

    bool InDamagedBlock(const decoder::DataModule& m) const {
        return m.Block >= 0 && static_cast<std::size_t>(m.Block) < blocks_.size() &&
               blocks_[static_cast<std::size_t>(m.Block)].Errors.value_or(1) != 0;
    }

    bool InError(const decoder::DataModule& m) const {
        if (!InDamagedBlock(m)) return false;
        for (const int i : blocks_[static_cast<std::size_t>(m.Block)].ErrorPositions) {
            if (i == m.Index) return true;
        }
        return false;
    }

private:
    const std::vector<decoder::BlockReport>& blocks_;
};

// Module (col, row) in the tint of its kind, or of an error, dark or light as sampled.
void FillModule(Canvas& canvas, const decoder::ModuleMap& map, const Damage& damage, bool dark,
                int col, int row) {
    const Tint& tint = damage.InError(map.DataAt(col, row))
                           ? kError
                           : kTints[static_cast<int>(map.Kind(col, row))];
    const int x0 = PixelOf(col);
    const int y0 = PixelOf(row);
    for (int y = 0; y < kModulePixels; ++y) {
        for (int x = 0; x < kModulePixels; ++x)
            canvas.Put(x0 + x, y0 + y, dark ? tint.Dark : tint.Light);
    }
}

// The outline of a damaged block's codeword, one pixel in from the module's edge where the
// next module belongs to another codeword.
void DrawOutline(Canvas& canvas, const decoder::ModuleMap& map, const Damage& damage, int col,
                 int row) {
    const decoder::DataModule own = map.DataAt(col, row);
    if (!damage.InDamagedBlock(own)) return;
    const int n = map.Size();
    const auto other = [&](int x, int y) {
        return x < 0 || y < 0 || x >= n || y >= n || map.DataAt(x, y).Codeword != own.Codeword;
    };
    const int x0 = PixelOf(col);
    const int y0 = PixelOf(row);
    for (int k = 1; k < kModulePixels - 1; ++k) {
        if (other(col - 1, row)) canvas.Put(x0 + 1, y0 + k, kOutline);
        if (other(col + 1, row)) canvas.Put(x0 + kModulePixels - 2, y0 + k, kOutline);
        if (other(col, row - 1)) canvas.Put(x0 + k, y0 + 1, kOutline);
        if (other(col, row + 1)) canvas.Put(x0 + k, y0 + kModulePixels - 2, kOutline);
    }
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
    // The layout the integrity check read the blocks under, which is the read's own unless
    // a misread first format copy gave the read another level.
    const decoder::ModuleMap map =
        decoder::ModuleMap::Build(c.Version.Value(), c.Integrity.CheckedLevel);
    const int n = map.Size();
    if (n != c.SymbolSize.Value()) {
        throw picture::PictureError("the module grid is not a symbol of its version");
    }
    Canvas canvas((n + 2 * kBorderModules) * kModulePixels);
    const Damage damage(c.Integrity.Blocks);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            FillModule(canvas, map, damage, c.SampledModules(col, row) == 1, col, row);
            DrawOutline(canvas, map, damage, col, row);
        }
    }
    const auto notAnInput = [&](const std::string& path, const struct stat& existing) {
        return inputs && inputs->Holds(path, existing) ? std::string("it is one of the files read")
                                                       : std::string();
    };
    picture::WriteFileSafely(dir, AnnotationName(file),
                             picture::EncodePngRgb(canvas.Side(), canvas.Side(), canvas.Rgb()),
                             notAnInput);
}

}  // namespace velmira::cli

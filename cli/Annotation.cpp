#include "cli/Annotation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "decoder/geometry/ModuleMap.h"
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

// The picture being painted: RGB, width × height pixels.
class Canvas {
public:
    Canvas(int width, int height)
        : width_(width),
          height_(height),
          rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255) {}

    // A pixel outside the picture is left out, so that what lies near an edge is clipped.
    void Put(int x, int y, Rgb colour) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        std::uint8_t* p = &rgb_[(static_cast<std::size_t>(y) * width_ + x) * 3];
        p[0] = colour.R;
        p[1] = colour.G;
        p[2] = colour.B;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    const std::vector<std::uint8_t>& Rgb() const { return rgb_; }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> rgb_;
};

// A module's pixels in the picture painted: [X0, X1) × [Y0, Y1).
struct ModuleBox {
    int X0, Y0, X1, Y1;
};

enum class Side { Left, Right, Top, Bottom };

// Where the symbol's own grid lies in the picture painted: module (col, row) covers
// Origin + col · Across + row · Down to one module further each way. Across and Down lie
// along the picture's axes, as they do for a symbol turned by quarter turns or mirrored.
struct ModuleGeometry {
    double OriginX = 0, OriginY = 0;
    double AcrossX = 0, AcrossY = 0;
    double DownX = 0, DownY = 0;

    ModuleBox BoxOf(int col, int row) const {
        const auto at = [&](int c, int r, bool y) {
            return static_cast<int>(std::lround(y ? OriginY + c * AcrossY + r * DownY
                                                  : OriginX + c * AcrossX + r * DownX));
        };
        const int xa = at(col, row, false), xb = at(col + 1, row + 1, false);
        const int ya = at(col, row, true), yb = at(col + 1, row + 1, true);
        return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
    }

    // The side of a module's box that faces its own neighbour one step (dcol, drow) away.
    Side Facing(int dcol, int drow) const {
        const double dx = dcol * AcrossX + drow * DownX;
        const double dy = dcol * AcrossY + drow * DownY;
        if (std::abs(dx) >= std::abs(dy)) return dx < 0 ? Side::Left : Side::Right;
        return dy < 0 ? Side::Top : Side::Bottom;
    }
};

// The annotation of a symbol alone: 8 pixels a module inside a border of 4 modules.
constexpr ModuleGeometry kAloneGeometry{kBorderModules * kModulePixels,
                                        kBorderModules* kModulePixels,
                                        kModulePixels,
                                        0,
                                        0,
                                        kModulePixels};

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
void FillModule(Canvas& canvas, const ModuleGeometry& geometry, const decoder::ModuleMap& map,
                const Damage& damage, bool dark, int col, int row) {
    const Tint& tint = damage.InError(map.DataAt(col, row))
                           ? kError
                           : kTints[static_cast<int>(map.Kind(col, row))];
    const ModuleBox box = geometry.BoxOf(col, row);
    for (int y = box.Y0; y < box.Y1; ++y) {
        for (int x = box.X0; x < box.X1; ++x)
            canvas.Put(x, y, dark ? tint.Dark : tint.Light);
    }
}

// The outline of a damaged block's codeword, one pixel in from the module's edge where the
// next module belongs to another codeword.
void DrawOutline(Canvas& canvas, const ModuleGeometry& geometry, const decoder::ModuleMap& map,
                 const Damage& damage, int col, int row) {
    const decoder::DataModule own = map.DataAt(col, row);
    if (!damage.InDamagedBlock(own)) return;
    const int n = map.Size();
    const auto other = [&](int x, int y) {
        return x < 0 || y < 0 || x >= n || y >= n || map.DataAt(x, y).Codeword != own.Codeword;
    };
    const ModuleBox box = geometry.BoxOf(col, row);
    const auto edge = [&](Side side) {
        for (int y = box.Y0 + 1; y < box.Y1 - 1; ++y) {
            if (side == Side::Left) canvas.Put(box.X0 + 1, y, kOutline);
            if (side == Side::Right) canvas.Put(box.X1 - 2, y, kOutline);
        }
        for (int x = box.X0 + 1; x < box.X1 - 1; ++x) {
            if (side == Side::Top) canvas.Put(x, box.Y0 + 1, kOutline);
            if (side == Side::Bottom) canvas.Put(x, box.Y1 - 2, kOutline);
        }
    };
    for (const auto& [dcol, drow] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        if (other(col + dcol, row + drow)) edge(geometry.Facing(dcol, drow));
    }
}

// Every module of one symbol, as the integrity check read its blocks.
void PaintSymbol(Canvas& canvas, const ModuleGeometry& geometry, int version,
                 const decoder::IntegrityReport& integrity,
                 const decoder::Grid2D<std::int16_t>& sampled) {
    // The layout the integrity check read the blocks under, which is the read's own unless
    // a misread first format copy gave the read another level.
    const decoder::ModuleMap map = decoder::ModuleMap::Build(version, integrity.CheckedLevel);
    const int n = map.Size();
    if (n != sampled.Width() || n != sampled.Height()) {
        throw picture::PictureError("the module grid is not a symbol of its version");
    }
    const Damage damage(integrity.Blocks);
    for (int row = 0; row < n; ++row) {
        for (int col = 0; col < n; ++col) {
            FillModule(canvas, geometry, map, damage, sampled(col, row) == 1, col, row);
            DrawOutline(canvas, geometry, map, damage, col, row);
        }
    }
}

void Write(const Canvas& canvas, const std::string& dir, const std::string& file,
           const InputSet* inputs, std::optional<int> page = std::nullopt) {
    const auto notAnInput =
        [&](const std::string& path,
            const struct stat& existing) -> std::optional<picture::PictureError> {
        if (!inputs || !inputs->Holds(path, existing)) return std::nullopt;
        return picture::PictureError("will not replace '%1': it is one of the files read", {path});
    };
    picture::WriteFileSafely(dir, AnnotationName(file, page),
                             picture::EncodePngRgb(canvas.Width(), canvas.Height(), canvas.Rgb()),
                             notAnInput);
}

// --- the page of several symbols ---

// Pixels a module at least on the page's picture, so that outlines keep off the pixels a
// sampler reads; the page is enlarged by a whole factor to give them, up to kMostPageScale.
constexpr double kPageModulePixels = 8;
constexpr int kMostPageScale = 8;
// The page's picture takes no more pixels than this, or than the page itself when larger.
constexpr long long kMostPagePixels = 1LL << 24;
// Each symbol's frame, in a light tint that stays light to any threshold the symbol's own
// levels give, one module outside it; its number above it in the error tint's dark red.
constexpr Rgb kFrame = {255, 200, 130};
constexpr Rgb kNumber = {160, 0, 0};

// Digits of 3 × 5 cells, a row a string, top row first.
constexpr std::array<std::array<const char*, 5>, 10> kDigits = {{
    {"###", "#.#", "#.#", "#.#", "###"},
    {".#.", "##.", ".#.", ".#.", "###"},
    {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"},
    {"#.#", "#.#", "###", "..#", "..#"},
    {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"},
    {"###", "..#", "..#", "..#", "..#"},
    {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"},
}};

// `number` in digits of `cell` pixels a cell, its top-left corner at (x, y).
void PaintNumber(Canvas& canvas, int number, int x, int y, int cell) {
    const std::string digits = std::to_string(number);
    for (std::size_t d = 0; d < digits.size(); ++d) {
        const auto& glyph = kDigits[static_cast<std::size_t>(digits[d] - '0')];
        const int left = x + static_cast<int>(d) * 4 * cell;
        for (int r = 0; r < 5; ++r) {
            for (int c = 0; c < 3; ++c) {
                if (glyph[static_cast<std::size_t>(r)][c] != '#') continue;
                for (int py = 0; py < cell; ++py) {
                    for (int px = 0; px < cell; ++px)
                        canvas.Put(left + c * cell + px, y + r * cell + py, kNumber);
                }
            }
        }
    }
}

// The read's grid on the page's picture, enlarged by `scale`: its corners give the module
// steps, kept along the picture's axes.
ModuleGeometry PageGeometry(const decoder::SymbolRead& read, int n, int scale) {
    const decoder::SymbolCorners& c = read.Corners;
    ModuleGeometry g;
    g.OriginX = c[0].X * scale;
    g.OriginY = c[0].Y * scale;
    const double ax = (c[1].X - c[0].X) * scale / n, ay = (c[1].Y - c[0].Y) * scale / n;
    const double dx = (c[3].X - c[0].X) * scale / n, dy = (c[3].Y - c[0].Y) * scale / n;
    (std::abs(ax) >= std::abs(ay) ? g.AcrossX : g.AcrossY) = std::abs(ax) >= std::abs(ay) ? ax : ay;
    (std::abs(dx) >= std::abs(dy) ? g.DownX : g.DownY) = std::abs(dx) >= std::abs(dy) ? dx : dy;
    return g;
}

}  // namespace

std::string AnnotationName(const std::string& file, std::optional<int> page) {
    namespace fs = std::filesystem;
    const std::string suffix =
        (page ? ".p" + std::to_string(*page) : std::string()) + ".annotated.png";
    if (file == "-") return std::string("stdin") + suffix;
    // The directory the run started in; the reader never changes it.
    static const fs::path cwd = fs::current_path().lexically_normal();
    const fs::path given(file);
    const fs::path absolute = (given.is_absolute() ? given : cwd / given).lexically_normal();
    fs::path name = absolute.lexically_relative(cwd);
    if (name.empty() || name == "." || *name.begin() == "..") {
        name = absolute.relative_path();
    }
    return name.string() + suffix;
}

void WriteAnnotation(int version, const decoder::IntegrityReport& integrity,
                     const decoder::Grid2D<std::int16_t>& modules, const std::string& dir,
                     const std::string& file, const InputSet* inputs) {
    const long long n = modules.Width();
    if (n != 17 + 4 * version || modules.Height() != n) {
        throw picture::PictureError("the module grid is not a symbol of its version");
    }
    const int side = (static_cast<int>(n) + 2 * kBorderModules) * kModulePixels;
    Canvas canvas(side, side);
    PaintSymbol(canvas, kAloneGeometry, version, integrity, modules);
    Write(canvas, dir, file, inputs);
}

void WritePageAnnotation(const decoder::Grid2D<std::uint8_t>& page,
                         const std::vector<decoder::SymbolRead>& reads, const std::string& dir,
                         const std::string& file, const InputSet* inputs,
                         std::optional<int> pageNumber) {
    const long long width = page.Width(), height = page.Height();
    if (width < 1 || height < 1 || reads.empty()) {
        throw picture::PictureError("no page was read");
    }
    double pitch = kPageModulePixels;
    for (const decoder::SymbolRead& r : reads)
        pitch = std::min({pitch, r.ModulePitchX, r.ModulePitchY});
    int scale = std::clamp(static_cast<int>(std::ceil(kPageModulePixels / std::max(pitch, 1.0))), 1,
                           kMostPageScale);
    while (scale > 1 && width * height * scale * scale > std::max(kMostPagePixels, width * height))
        --scale;
    Canvas canvas(static_cast<int>(width * scale), static_cast<int>(height * scale));
    // The page itself, grey and lightened to a quarter of its contrast, behind the symbols.
    for (int y = 0; y < canvas.Height(); ++y) {
        const auto row = page.Row(y / scale);
        for (int x = 0; x < canvas.Width(); ++x) {
            const auto level = static_cast<std::uint8_t>(
                255 - (255 - row[static_cast<std::size_t>(x / scale)]) / 4);
            canvas.Put(x, y, {level, level, level});
        }
    }
    for (std::size_t k = 0; k < reads.size(); ++k) {
        const decoder::SymbolRead& read = reads[k];
        const int n = 17 + 4 * read.Version;
        const ModuleGeometry geometry = PageGeometry(read, n, scale);
        PaintSymbol(canvas, geometry, read.Version, read.Integrity, read.SampledModules);
        // The frame one module outside the symbol, and its number above it (below it when
        // the page ends above).
        const ModuleBox first = geometry.BoxOf(-1, -1);
        const ModuleBox last = geometry.BoxOf(n, n);
        const int x0 = std::min(first.X0, last.X0), x1 = std::max(first.X1, last.X1);
        const int y0 = std::min(first.Y0, last.Y0), y1 = std::max(first.Y1, last.Y1);
        const int module = std::max(1, (x1 - x0) / (n + 2));
        const int thickness = std::max(1, module / 4);
        for (int t = 0; t < thickness; ++t) {
            for (int x = x0; x < x1; ++x) {
                canvas.Put(x, y0 + t, kFrame);
                canvas.Put(x, y1 - 1 - t, kFrame);
            }
            for (int y = y0; y < y1; ++y) {
                canvas.Put(x0 + t, y, kFrame);
                canvas.Put(x1 - 1 - t, y, kFrame);
            }
        }
        const int cell = std::max(1, module * 2 / 5);
        const int number = static_cast<int>(k) + 1;
        const int labelWidth = static_cast<int>(std::to_string(number).size()) * 4 * cell - cell;
        const int labelX = (x0 + x1 - labelWidth) / 2;
        const int above = y0 - module - 5 * cell;
        PaintNumber(canvas, number, labelX, above >= 0 ? above : y1 + module, cell);
    }
    Write(canvas, dir, file, inputs, pageNumber);
}

}  // namespace velmira::cli

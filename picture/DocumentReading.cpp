#include "picture/DocumentReading.h"

#include <QRectF>
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "decoder/DecodeError.h"
#include "picture/Bmp24.h"
#include "picture/PageDocument.h"
#include "picture/QtPicture.h"

namespace velmira::picture {

namespace {

using decoder::PicturePoint;
using decoder::SymbolCorners;
using decoder::SymbolRead;

// A module of this many pixels reads well whether its edges fall on pixel edges or not.
constexpr double kWantedModulePixels = 4;
// A finder pattern found with smaller modules than this is read again, drawn larger.
constexpr double kSmallModulePixels = 3;
// Drawing a region again at less than this much more detail tells nothing new.
constexpr double kLeastGain = 1.25;
// Renders stay within the sides the decoder reads (10,923 px wide, 32,767 tall) and a
// number of pixels that a page of 1,200 dpi would not pass for a symbol.
constexpr double kWidestRender = 10'000;
constexpr double kTallestRender = 32'000;
constexpr double kMostRenderPixels = 64.0 * 1024 * 1024;
// What a render holds for each pixel besides the BMP: the renderer's own bitmap, the picture
// made from it, and the 32-bit copy EncodeBmp24 makes.
constexpr std::uint64_t kRenderBytesPerPixel = 12;
// Regions of one page read again, at most; a page of more failed candidates is a page of
// noise, not of symbols.
constexpr std::size_t kMostRegions = 32;
// A page too large to be drawn whole at its first scale is also drawn in tiles of at most
// this many pixels a side at that scale, and in no more than this many tiles (at a coarser
// scale when it would take more).
constexpr int kTileSide = 4096;
constexpr int kMostTiles = 256;
// The whole page drawn at a reduced scale still shows a symbol whose modules have this many
// pixels there, and ReadSmallAndFailed reads it again finer; the tiles catch smaller ones.
constexpr double kLeastSeenModulePixels = 2;
// The side of the largest symbol, version 40, with its quiet zone, in modules.
constexpr double kLargestSymbolModules = 177 + 8;
// Finders further apart than this many of their modules belong to no one symbol (version 40
// has 170 modules between the centres of its outer finders).
constexpr double kSymbolReachModules = 180;

// A box in page pixels or page units, [X0, X1) × [Y0, Y1).
struct Box {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;

    bool Holds(PicturePoint p) const { return p.X >= X0 && p.X < X1 && p.Y >= Y0 && p.Y < Y1; }
    bool Meets(const Box& o) const { return X0 < o.X1 && o.X0 < X1 && Y0 < o.Y1 && o.Y0 < Y1; }
    Box Grown(double by) const { return {X0 - by, Y0 - by, X1 + by, Y1 + by}; }
    Box Scaled(double factor) const { return {X0 * factor, Y0 * factor, X1 * factor, Y1 * factor}; }
    double Width() const { return X1 - X0; }
    double Height() const { return Y1 - Y0; }
    PicturePoint Centre() const { return {(X0 + X1) / 2, (Y0 + Y1) / 2}; }
};

Box BoxOf(const SymbolCorners& corners) {
    Box box{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const PicturePoint& p : corners) {
        box.X0 = std::min(box.X0, p.X);
        box.Y0 = std::min(box.Y0, p.Y);
        box.X1 = std::max(box.X1, p.X);
        box.Y1 = std::max(box.Y1, p.Y);
    }
    return box;
}

int ModulesOf(const SymbolRead& read) {
    return 17 + 4 * read.Version;
}

// The side of a read symbol in the pixels it was read at, over its module count: its pitch
// measured over the whole symbol.
double PitchOf(const SymbolRead& read) {
    const PicturePoint a = read.Corners[0], b = read.Corners[1];
    return std::hypot(b.X - a.X, b.Y - a.Y) / ModulesOf(read);
}

void Move(SymbolRead& read, double dx, double dy, double factor = 1) {
    for (PicturePoint& p : read.Corners)
        p = {(p.X + dx) * factor, (p.Y + dy) * factor};
    read.ModulePitchX *= factor;
    read.ModulePitchY *= factor;
}

// Where a read symbol lies on its page, in the page's units.
Box UnitsBox(const DocumentSymbol& s) {
    return BoxOf(s.Read.Corners).Scaled(1 / s.Scale);
}

// What one render gave: every symbol read, finder found and candidate dropped, placed in
// pixels of the whole page at the render's scale.
struct RegionRead {
    std::vector<SymbolRead> Reads;
    std::vector<decoder::FinderSeen> Finders;
    std::vector<decoder::DroppedCandidate> Dropped;
    bool FinderFound = false;
};

// The largest scale up to `wanted` at which `units` (a box in page units) renders within
// the bounds.
double FittingScale(const Box& units, double wanted) {
    const double w = std::max(units.Width(), 1e-9), h = std::max(units.Height(), 1e-9);
    return std::min(
        {wanted, kWidestRender / w, kTallestRender / h, std::sqrt(kMostRenderPixels / (w * h))});
}

class PageReader {
public:
    PageReader(const PageDocument& document, decoder::ModuleAnalyzeImage& decoder,
               const DocumentReadOptions& options, int page)
        : document_(document), decoder_(decoder), options_(options), page_(page) {}

    // The page's symbols, each placed in the pixels of its own render, and what the whole page
    // looked like at its first scale.
    std::vector<DocumentSymbol> Read(DocumentRead& read);

private:
    RegionRead Render(double scale, QPointF origin, QSize size, QImage* keep);
    void ReadTiles(double scale, PageDrawing& drawing, std::vector<DocumentSymbol>& symbols);
    void ReadSmallAndFailed(const RegionRead& first, double scale,
                            std::vector<DocumentSymbol>& symbols);
    void ReadWholeModules(std::vector<DocumentSymbol>& symbols);
    DocumentSymbol SymbolOf(SymbolRead read, double scale) const;

    const PageDocument& document_;
    decoder::ModuleAnalyzeImage& decoder_;
    const DocumentReadOptions& options_;
    int page_;  // from 0
    PageArea area_;
    double firstScale_ = 0;
    QImage firstPicture_;
};

RegionRead PageReader::Render(double scale, QPointF origin, QSize size, QImage* keep) {
    if (options_.Stop && options_.Stop()) throw ReadStopped();
    const auto pixels = static_cast<std::uint64_t>(size.width()) * size.height();
    const std::uint64_t bmpBytes = Bmp24Bytes(size.width(), size.height());
    if (options_.Admit) {
        options_.Admit(PictureLoad{size.width(), size.height(), pixels,
                                   pixels * kRenderBytesPerPixel + bmpBytes, bmpBytes});
    }
    QImage picture = document_.Render(page_, scale, origin, size, options_.Stop);
    const std::vector<std::uint8_t> bmp = EncodeBmp24(picture);
    if (keep) {
        *keep = std::move(picture);
    } else {
        picture = QImage();
    }
    RegionRead region;
    try {
        decoder_.AnalyzeBitmap(bmp);
    } catch (const decoder::DecodeError&) {
        // Nothing verified in this render: what it found is still looked at below.
    }
    const decoder::PictureReading& c = decoder_.Reading();
    region.FinderFound = c.FinderFound;
    for (SymbolRead read : c.Reads) {
        Move(read, origin.x(), origin.y());
        region.Reads.push_back(std::move(read));
    }
    for (decoder::FinderSeen f : c.Finders) {
        f.Centre = {f.Centre.X + origin.x(), f.Centre.Y + origin.y()};
        region.Finders.push_back(f);
    }
    for (decoder::DroppedCandidate d : c.Dropped) {
        for (PicturePoint& p : d.Corners)
            p = {p.X + origin.x(), p.Y + origin.y()};
        region.Dropped.push_back(std::move(d));
    }
    return region;
}

DocumentSymbol PageReader::SymbolOf(SymbolRead read, double scale) const {
    DocumentSymbol s;
    s.Page = page_ + 1;
    s.Scale = scale;
    s.Dpi = scale * document_.UnitsPerInch();
    for (std::size_t k = 0; k < 4; ++k) {
        s.PagePosition[k] = {area_.Left + read.Corners[k].X / scale,
                             area_.Top + read.Corners[k].Y / scale};
    }
    s.Read = std::move(read);
    return s;
}

// A region to draw again: a box in page units and the module size its finders had at the
// first scale.
struct Region {
    Box Units;
    double Pitch = 0;
};

void PageReader::ReadSmallAndFailed(const RegionRead& first, double scale,
                                    std::vector<DocumentSymbol>& symbols) {
    const auto isSmall = [](const DocumentSymbol& s) {
        return PitchOf(s.Read) < kSmallModulePixels;
    };
    // Where a symbol was read well enough; a symbol read from small finders is read again.
    const auto isRead = [&](PicturePoint pixel) {
        const PicturePoint units{pixel.X / scale, pixel.Y / scale};
        return std::ranges::any_of(symbols, [&](const DocumentSymbol& s) {
            return !isSmall(s) && UnitsBox(s).Grown(PitchOf(s.Read) / s.Scale).Holds(units);
        });
    };
    std::vector<Region> regions;
    for (const DocumentSymbol& s : symbols) {
        const double pitch = PitchOf(s.Read);
        if (isSmall(s)) regions.push_back({UnitsBox(s).Grown(6 * pitch / s.Scale), pitch});
    }
    // Small finders not in any symbol read, in groups that may be one symbol's.
    std::vector<decoder::FinderSeen> small;
    for (const decoder::FinderSeen& f : first.Finders) {
        if (f.Module < kSmallModulePixels && !isRead(f.Centre)) small.push_back(f);
    }
    std::vector<std::size_t> group(small.size());
    std::iota(group.begin(), group.end(), std::size_t{0});
    const auto root = [&](std::size_t k) {
        while (group[k] != k)
            k = group[k] = group[group[k]];
        return k;
    };
    for (std::size_t a = 0; a < small.size(); ++a) {
        for (std::size_t b = a + 1; b < small.size(); ++b) {
            const double reach =
                kSymbolReachModules * std::max({small[a].Module, small[b].Module, 1.0});
            if (std::hypot(small[a].Centre.X - small[b].Centre.X,
                           small[a].Centre.Y - small[b].Centre.Y) <= reach) {
                group[root(a)] = root(b);
            }
        }
    }
    for (std::size_t g = 0; g < small.size(); ++g) {
        if (root(g) != g) continue;
        Box box{1e300, 1e300, -1e300, -1e300};
        double pitch = 0;
        int members = 0;
        for (std::size_t k = 0; k < small.size(); ++k) {
            if (root(k) != g) continue;
            const PicturePoint c = small[k].Centre;
            box = {std::min(box.X0, c.X), std::min(box.Y0, c.Y), std::max(box.X1, c.X),
                   std::max(box.Y1, c.Y)};
            pitch += small[k].Module;
            ++members;
        }
        pitch = std::max(pitch / members, 0.5);
        // From a finder's centre, its symbol's edge is 3.5 modules out and the quiet zone 4
        // more; with fewer than three finders seen the rest of the symbol lies further off.
        const double margin = (members >= 3 ? 8 : 60) * pitch;
        regions.push_back({box.Grown(margin).Scaled(1 / scale), pitch});
    }
    // Candidates tried and not read.
    for (const decoder::DroppedCandidate& d : first.Dropped) {
        const Box box = BoxOf(d.Corners);
        if (isRead(box.Centre())) continue;
        double pitch = 0;
        for (const decoder::FinderSeen& f : first.Finders) {
            if (box.Holds(f.Centre) && (pitch == 0 || f.Module < pitch)) pitch = f.Module;
        }
        if (pitch == 0) pitch = std::max(box.Width(), box.Height()) / 25;
        regions.push_back({box.Grown(6 * pitch).Scaled(1 / scale), std::max(pitch, 0.5)});
    }
    // Overlapping regions are drawn once, at the finer of their scales.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t a = 0; a < regions.size() && !merged; ++a) {
            for (std::size_t b = a + 1; b < regions.size() && !merged; ++b) {
                if (!regions[a].Units.Meets(regions[b].Units)) continue;
                const Box &p = regions[a].Units, &q = regions[b].Units;
                regions[a] = {{std::min(p.X0, q.X0), std::min(p.Y0, q.Y0), std::max(p.X1, q.X1),
                               std::max(p.Y1, q.Y1)},
                              std::min(regions[a].Pitch, regions[b].Pitch)};
                regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(b));
                merged = true;
            }
        }
    }
    if (regions.size() > kMostRegions) regions.resize(kMostRegions);
    for (const Region& region : regions) {
        const Box units{std::max(region.Units.X0, 0.0), std::max(region.Units.Y0, 0.0),
                        std::min(region.Units.X1, area_.Width),
                        std::min(region.Units.Y1, area_.Height)};
        if (units.Width() <= 0 || units.Height() <= 0) continue;
        const double wanted =
            std::min(scale * kWantedModulePixels / region.Pitch, document_.MostScale());
        const double fine = FittingScale(units, wanted);
        if (fine < scale * kLeastGain) continue;
        const QPointF origin(std::floor(units.X0 * fine), std::floor(units.Y0 * fine));
        const QSize size(static_cast<int>(std::ceil(units.X1 * fine) - origin.x()),
                         static_cast<int>(std::ceil(units.Y1 * fine) - origin.y()));
        if (size.isEmpty()) continue;
        for (SymbolRead& read : Render(fine, origin, size, nullptr).Reads) {
            DocumentSymbol symbol = SymbolOf(std::move(read), fine);
            const PicturePoint centre = UnitsBox(symbol).Centre();
            const auto known = std::ranges::find_if(
                symbols, [&](const DocumentSymbol& s) { return UnitsBox(s).Holds(centre); });
            if (known == symbols.end()) {
                symbols.push_back(std::move(symbol));
            } else if (isSmall(*known) && known->Read.DecodedText == symbol.Read.DecodedText) {
                *known = std::move(symbol);
            }
        }
    }
}

// The module size of a symbol drawn by a program is mostly a round number of units (1, 0.5,
// 10, 2.5, ...); the measured one is taken as that number when it is within a small part of
// a module of it, and otherwise stands as measured.
double RoundUnits(double measured, double tolerance) {
    for (const double parts : {1.0, 2.0, 4.0, 5.0, 8.0, 10.0, 16.0, 100.0}) {
        const double whole = std::round(measured * parts);
        if (whole >= 1 && std::abs(measured * parts - whole) <= tolerance * parts) {
            return whole / parts;
        }
    }
    return measured;
}

void PageReader::ReadWholeModules(std::vector<DocumentSymbol>& symbols) {
    for (DocumentSymbol& symbol : symbols) {
        const int n = ModulesOf(symbol.Read);
        const double measured = PitchOf(symbol.Read) / symbol.Scale;
        // The first render gives the module size to well within a hundredth of a module.
        const double module = RoundUnits(measured, measured / 200);
        const Box units = UnitsBox(symbol);
        const double cornerX = RoundUnits(units.X0, module / 20);
        const double cornerY = RoundUnits(units.Y0, module / 20);
        const double side = n * module;
        const double quiet = 4 * module;
        const Box region{cornerX - quiet, cornerY - quiet, cornerX + side + quiet,
                         cornerY + side + quiet};
        const double scale =
            FittingScale(region, std::min(kWantedModulePixels / module, document_.MostScale()));
        // The region starts a whole number of pixels before the symbol's corner, so that with
        // a whole number of pixels a module every module edge is a pixel edge.
        const double before = std::ceil(quiet * scale);
        const QPointF origin(cornerX * scale - before, cornerY * scale - before);
        const int pixels = static_cast<int>(std::ceil(region.Width() * scale));
        if (pixels < 1) continue;
        for (SymbolRead& read : Render(scale, origin, QSize(pixels, pixels), nullptr).Reads) {
            DocumentSymbol fine = SymbolOf(std::move(read), scale);
            if (fine.Read.DecodedText == symbol.Read.DecodedText &&
                units.Holds(UnitsBox(fine).Centre())) {
                symbol = std::move(fine);
                break;
            }
        }
    }
}

// Whether `symbol` is one of `symbols` read again: the same text, its centre within the
// other's box.
std::vector<DocumentSymbol>::iterator SameSymbol(std::vector<DocumentSymbol>& symbols,
                                                 const DocumentSymbol& symbol) {
    const PicturePoint centre = UnitsBox(symbol).Centre();
    return std::ranges::find_if(symbols, [&](const DocumentSymbol& s) {
        return s.Read.DecodedText == symbol.Read.DecodedText && UnitsBox(s).Holds(centre);
    });
}

// The starts of `count` tiles of `tile` pixels spread evenly over `side`, the first at 0
// and the last ending at the side.
std::vector<int> TileStarts(int side, int tile, int count) {
    std::vector<int> starts;
    for (int k = 0; k < count; ++k) {
        starts.push_back(count == 1 ? 0
                                    : static_cast<int>(std::lround(
                                          static_cast<double>(side - tile) * k / (count - 1))));
    }
    return starts;
}

// The tiles a page is drawn in at a scale: the page's pixels, how many tiles across and
// down, and each tile's side.
struct Tiling {
    int Width = 0, Height = 0;
    int Columns = 1, Rows = 1;
    int TileWidth = 0, TileHeight = 0;
};

void PageReader::ReadTiles(double scale, PageDrawing& drawing,
                           std::vector<DocumentSymbol>& symbols) {
    // A symbol whose modules had fewer than kLeastSeenModulePixels in the whole render lies
    // wholly within some tile when the tiles overlap by its side at the tile scale.
    const auto tilingAt = [&](double at) {
        Tiling t;
        t.Width = std::max(1, static_cast<int>(std::ceil(area_.Width * at)));
        t.Height = std::max(1, static_cast<int>(std::ceil(area_.Height * at)));
        const double overlap =
            std::min(std::ceil(kLargestSymbolModules * kLeastSeenModulePixels * at / firstScale_),
                     kTileSide / 2.0);
        const auto count = [&](int side) {
            return side <= kTileSide
                       ? 1
                       : static_cast<int>(std::ceil((side - overlap) / (kTileSide - overlap)));
        };
        t.Columns = count(t.Width);
        t.Rows = count(t.Height);
        t.TileWidth = std::min(t.Width, kTileSide);
        t.TileHeight = std::min(t.Height, kTileSide);
        return t;
    };
    Tiling tiling = tilingAt(scale);
    while (tiling.Columns * tiling.Rows > kMostTiles) {
        scale /= std::sqrt(static_cast<double>(tiling.Columns * tiling.Rows) / kMostTiles);
        tiling = tilingAt(scale);
    }
    drawing.TileColumns = tiling.Columns;
    drawing.TileRows = tiling.Rows;
    drawing.TileWidth = tiling.TileWidth;
    drawing.TileHeight = tiling.TileHeight;
    drawing.TileDpi = scale * document_.UnitsPerInch();
    const QSize size(tiling.TileWidth, tiling.TileHeight);
    for (const int y : TileStarts(tiling.Height, tiling.TileHeight, tiling.Rows)) {
        for (const int x : TileStarts(tiling.Width, tiling.TileWidth, tiling.Columns)) {
            RegionRead tile = Render(scale, QPointF(x, y), size, nullptr);
            for (SymbolRead& read : tile.Reads) {
                DocumentSymbol symbol = SymbolOf(std::move(read), scale);
                const auto known = SameSymbol(symbols, symbol);
                if (known == symbols.end()) {
                    symbols.push_back(std::move(symbol));
                } else if (known->Scale < symbol.Scale) {
                    *known = std::move(symbol);
                }
            }
            ReadSmallAndFailed(tile, scale, symbols);
        }
    }
}

// Reading order on the page: lines of symbols top to bottom, a line being the symbols whose
// tops lie within half a symbol of the first's, each line left to right.
void SortInReadingOrder(std::vector<DocumentSymbol>& symbols) {
    const auto top = [](const DocumentSymbol& s) { return s.PagePosition[0]; };
    std::stable_sort(symbols.begin(), symbols.end(),
                     [&](const auto& a, const auto& b) { return top(a).Y < top(b).Y; });
    for (std::size_t line = 0; line < symbols.size();) {
        const auto& c = symbols[line].PagePosition;
        const double half = std::hypot(c[3].X - c[0].X, c[3].Y - c[0].Y) / 2;
        std::size_t end = line + 1;
        while (end < symbols.size() && top(symbols[end]).Y - top(symbols[line]).Y < half)
            ++end;
        std::stable_sort(symbols.begin() + static_cast<std::ptrdiff_t>(line),
                         symbols.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const auto& a, const auto& b) { return top(a).X < top(b).X; });
        line = end;
    }
}

std::vector<DocumentSymbol> PageReader::Read(DocumentRead& read) {
    area_ = document_.AreaOf(page_);
    const Box page{0, 0, area_.Width, area_.Height};
    const double wanted = document_.FirstScale(page_);
    firstScale_ = FittingScale(page, wanted);
    const QSize size(std::max(1, static_cast<int>(std::ceil(area_.Width * firstScale_))),
                     std::max(1, static_cast<int>(std::ceil(area_.Height * firstScale_))));
    const bool keep = static_cast<bool>(options_.PageRead);
    const RegionRead first =
        Render(firstScale_, QPointF(0, 0), size, keep ? &firstPicture_ : nullptr);
    read.FinderFound = read.FinderFound || first.FinderFound;
    std::vector<DocumentSymbol> symbols;
    for (const SymbolRead& r : first.Reads)
        symbols.push_back(SymbolOf(r, firstScale_));
    PageDrawing drawing{page_ + 1, firstScale_ * document_.UnitsPerInch()};
    if (document_.FractionalOrigin()) ReadWholeModules(symbols);
    ReadSmallAndFailed(first, firstScale_, symbols);
    if (firstScale_ < wanted) ReadTiles(wanted, drawing, symbols);
    read.Drawings.push_back(drawing);
    SortInReadingOrder(symbols);
    if (keep && !symbols.empty()) {
        DocumentPage shown{page_ + 1, firstPicture_, firstScale_, {}};
        for (const DocumentSymbol& s : symbols) {
            SymbolRead placed = s.Read;
            Move(placed, 0, 0, firstScale_ / s.Scale);
            shown.Symbols.push_back(std::move(placed));
        }
        options_.PageRead(shown);
    }
    firstPicture_ = QImage();
    return symbols;
}

}  // namespace

DocumentRead ReadDocument(const PageDocument& document, decoder::ModuleAnalyzeImage& decoder,
                          const DocumentReadOptions& options) {
    std::vector<int> pages;
    const int count = document.PageCount();
    if (options.Pages.empty()) {
        pages.resize(static_cast<std::size_t>(count));
        std::iota(pages.begin(), pages.end(), 1);
    } else {
        std::ranges::copy_if(options.Pages, std::back_inserter(pages),
                             [&](int p) { return p >= 1 && p <= count; });
    }
    if (pages.size() > static_cast<std::size_t>(kMostDocumentPages)) {
        throw PictureError("the %1 has %2 pages to read, more than the %3 read at once",
                           {std::string(document.KindName()), std::to_string(pages.size()),
                            std::to_string(kMostDocumentPages)});
    }
    DocumentRead read;
    for (const int page : pages) {
        PageReader reader(document, decoder, options, page - 1);
        try {
            for (DocumentSymbol& s : reader.Read(read))
                read.Symbols.push_back(std::move(s));
        } catch (const ReadStopped&) {
            throw;
        } catch (const PictureError& error) {
            if (!read.PageError) read.PageError = PageFailure{page, error};
            continue;
        }
        ++read.PagesRead;
    }
    return read;
}

}  // namespace velmira::picture

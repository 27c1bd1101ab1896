#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/SymbolRead.h"
#include "picture/PictureError.h"
#include "picture/PictureLoad.h"

class QImage;

namespace velmira::picture {

class PageDocument;

// No document has more of its pages read than this.
inline constexpr int kMostDocumentPages = 1000;

// One symbol of a document, read and verified.
struct DocumentSymbol {
    int Page = 0;      // from 1
    double Scale = 0;  // pixels a page unit of the render it was read in
    double Dpi = 0;    // the same in pixels an inch
    // Its corners in pixels of the whole page drawn at Scale; its module pitch there.
    decoder::SymbolRead Read;
    decoder::SymbolCorners PagePosition{};  // the same corners in the page's own units
};

// A page that was read: its first render and the symbols found on it, for a picture of it.
struct DocumentPage {
    int Page = 0;  // from 1
    const QImage& Picture;
    double Scale = 0;                          // pixels a unit of Picture
    std::vector<decoder::SymbolRead> Symbols;  // in reading order, placed on Picture
};

struct DocumentReadOptions {
    std::vector<int> Pages;  // from 1, in the order read; empty: every page
    // Told what each render takes before it takes memory; may wait or refuse by throwing.
    AdmitLoad Admit;
    // Called for each page read that holds a symbol, before the next page is drawn.
    std::function<void(const DocumentPage&)> PageRead;
    std::function<bool()> Stop;  // true when the read should give up: checked between pages and
                                 // tiles, and while poppler draws
};

// A page that could not be drawn, and why.
struct PageFailure {
    int Page = 0;  // from 1
    PictureError Error;
};

// How a page was first drawn: whole, and, when it was too large to be drawn whole at its
// first resolution, in overlapping tiles at that resolution as well.
struct PageDrawing {
    int Page = 0;         // from 1
    double Dpi = 0;       // of the whole page
    int TileColumns = 0;  // 0 when the page was drawn whole alone
    int TileRows = 0;
    int TileWidth = 0;  // in pixels, each tile at most
    int TileHeight = 0;
    double TileDpi = 0;
};

struct DocumentRead {
    std::vector<DocumentSymbol> Symbols;  // in page order, each page's in reading order
    std::vector<PageDrawing> Drawings;    // of each page drawn, in page order
    int PagesRead = 0;
    bool FinderFound = false;              // three finder patterns lay as a symbol's on some page
    std::optional<PageFailure> PageError;  // the first page that could not be read
};

// Reads every chosen page of `document` with `decoder` as its options stand (the reading
// entry gives a document's pages the anywhere locator). A page is drawn whole at its first scale
// (150 dpi for a PDF); a page too large for one render at that scale is drawn whole at the
// scale that fits, and in overlapping tiles at its first scale, each tile overlapping the
// next by the side of the largest symbol the whole render could miss, a symbol read in two
// tiles reported once. Where a finder pattern is found there at under 3 px a module, or three
// finders were tried as a symbol and not read, the region round them is drawn again at about
// 4 px a module (within the document's most scale) and read there. An SVG symbol read is
// drawn again at a whole number of pixels a module, its edges on pixel edges, where its
// module size is a round number of user units, else at about 4 px a module, and read there.
// A page that cannot be drawn is passed over and named in PageError; throws PictureError
// when more than kMostDocumentPages pages are chosen, ReadStopped when Stop says so, and
// whatever Admit throws.
DocumentRead ReadDocument(const PageDocument& document, decoder::ModuleAnalyzeImage& decoder,
                          const DocumentReadOptions& options);

}  // namespace velmira::picture

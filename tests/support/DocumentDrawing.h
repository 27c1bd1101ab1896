#pragma once

#include <QByteArray>
#include <QSizeF>
#include <string>
#include <vector>

#include "tests/support/SymbolFactory.h"

namespace velmira::testing {

// A symbol on an A4 page, placed in millimetres: its top-left corner (the symbol's own, its
// quiet zone round it) and the side of its modules without the quiet zone.
struct SymbolOnPage {
    Symbol Modules;
    double LeftMm = 20;
    double TopMm = 20;
    double SideMm = 30;
    bool Raster = false;  // an embedded picture of 10 px a module instead of vector modules
};

// A page of a PDF: its symbols, and lines of text-like marks, half of them from the top of
// the page and half from 200 mm down, 5 mm a line, left out where a symbol lies.
struct PdfPage {
    std::vector<SymbolOnPage> Symbols;
    int TextLines = 0;
    // A landscape page whose content is drawn through a painter turned by 90° clockwise:
    // the portrait layout, symbols included, lies on its side.
    bool Turned = false;
};

// Pages written by Qt's QPdfWriter, A4 unless `pageMm` (portrait width and height) says
// otherwise, each symbol's dark modules one filled vector path.
QByteArray WritePdf(const std::vector<PdfPage>& pages, QSizeF pageMm = {210, 297});

// The invoice of the README and the benchmark: ten A4 pages of text, the payment symbol
// (version 5, 25 mm, `text`) among the text of page 7.
QByteArray InvoicePdf(const std::string& text);

// An SVG written by hand from the symbol's modules: a viewBox of `module` user units a
// module with a quiet zone of 4 modules, starting at (`left`, `top`), one <rect> a dark
// module on a white background unless `transparent`; `extra` goes inside before </svg>.
std::string WriteSvg(const Symbol& symbol, double module, double left = 0, double top = 0,
                     bool transparent = false, const std::string& extra = {});

// A PDF written by hand: its numbered objects, from 1 (the catalogue), and what its trailer
// holds besides its size and root.
std::string HandWrittenPdf(const std::vector<std::string>& objects,
                           const std::string& trailer = "");

// A PDF of `pages` pages of `mediaBox` (A4 unless told), each drawn by the content stream
// `content`.
std::string PdfWithContent(const std::string& content, int pages = 1,
                           const std::string& mediaBox = "0 0 595 842");

// A PDF of one page that poppler draws for hours: an inline image that claims 10^6 × 10^6
// grey pixels and carries 100 bytes, every one of the 10^12 pixels it claims scaled down to
// the page inside one operator.
std::string PdfDrawnForHours();

}  // namespace velmira::testing

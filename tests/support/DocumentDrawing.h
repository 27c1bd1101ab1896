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

}  // namespace velmira::testing

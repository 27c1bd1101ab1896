/*
 * Makes PDF and SVG documents in memory, in two ways. Painted PDFs go through Qt's PDF writer page
 * by page: text-like marks above, the symbols, then marks below, with positions in millimetres on
 * the portrait page. The other documents are put together as text, the PDFs from numbered object
 * bodies whose byte offsets are noted while they are appended and then listed in the
 * cross-reference table. The same arguments give the same marks, since their pseudo-random sizes
 * start from the block's position.
 */
#include "tests/support/DocumentDrawing.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <stdexcept>

#include "tests/support/PageDrawing.h"

namespace velmira::testing {

namespace {

// Painter units a millimetre at the writer's resolution of 7,200 dpi.
constexpr double kUnitsPerMm = 7200 / 25.4;
// A raster symbol of 37 modules with its quiet zone becomes a picture of (37 + 8) × 10 = 450
// pixels a side.
constexpr int kRasterModulePixels = 10;

// Lines of text-like marks from `topMm` down, 5 mm a line, kept out of each symbol's quiet zone.
void DrawText(QPainter& painter, double topMm, int lines,
              const std::vector<SymbolOnPage>& symbols) {
    // Seeding from the position gives the two blocks of a page different marks. Unsigned
    // arithmetic wraps, so the generator below may overflow freely.
    unsigned seed = static_cast<unsigned>(topMm * 131) + 7;
    for (int line = 0; line < lines; ++line) {
        const double y = (topMm + line * 5.0) * kUnitsPerMm;
        for (double x = 20; x < 190;) {
            seed = seed * 1103515245u + 12345u;
            // Marks are 1.0 to 2.2 mm wide and 1.6 to 2.85 mm high.
            const double glyph = 1.0 + ((seed >> 16) % 7) * 0.2;
            const double height = 1.6 + ((seed >> 8) % 6) * 0.25;
            // The test takes the full 3.2 mm of the line, not the height drawn, so a mark is left
            // out even if just the empty space above it touches a quiet zone.
            const QRectF mark(x, topMm + line * 5.0, glyph, 3.2);
            const bool onSymbol = std::ranges::any_of(symbols, [&](const SymbolOnPage& s) {
                // Four modules: 2.7 mm for a symbol of 37 modules and 25 mm.
                const double quiet = 4 * s.SideMm / s.Modules.Width;
                return mark.intersects(QRectF(s.LeftMm - quiet, s.TopMm - quiet,
                                              s.SideMm + 2 * quiet, s.SideMm + 2 * quiet));
            });
            // Marks stand on a common baseline 3.2 mm below the line's top. One that is left out
            // still advances x, so symbols do not shift the other marks.
            if (!onSymbol)
                painter.fillRect(QRectF(x * kUnitsPerMm, y + (3.2 - height) * kUnitsPerMm,
                                        glyph * kUnitsPerMm, height * kUnitsPerMm),
                                 Qt::black);
            x += glyph + 0.5 + ((seed >> 20) % 5 == 0 ? 1.8 : 0);
        }
    }
}

// Draws the symbol as an embedded picture or as vector rectangles. `SideMm` spans the modules
// alone, without the quiet zone.
void DrawSymbol(QPainter& painter, const SymbolOnPage& s) {
    const double module = s.SideMm / s.Modules.Width * kUnitsPerMm;
    const double left = s.LeftMm * kUnitsPerMm, top = s.TopMm * kUnitsPerMm;
    if (s.Raster) {
        const int quiet = 4;
        const int side = (s.Modules.Width + 2 * quiet) * kRasterModulePixels;
        QImage picture(side, side, QImage::Format_RGB32);
        picture.fill(Qt::white);
        for (int y = 0; y < s.Modules.Width; ++y) {
            for (int x = 0; x < s.Modules.Width; ++x) {
                if (!s.Modules.IsDark(x, y)) continue;
                for (int dy = 0; dy < kRasterModulePixels; ++dy) {
                    for (int dx = 0; dx < kRasterModulePixels; ++dx) {
                        picture.setPixel((x + quiet) * kRasterModulePixels + dx,
                                         (y + quiet) * kRasterModulePixels + dy, qRgb(0, 0, 0));
                    }
                }
            }
        }
        // The picture holds its quiet zone, so the target grows by four modules on each side; the
        // dark modules then land where the vector form would put them.
        painter.drawImage(
            QRectF(left - quiet * module, top - quiet * module,
                   (s.Modules.Width + 2 * quiet) * module, (s.Modules.Width + 2 * quiet) * module),
            picture);
        return;
    }
    QPainterPath dark;
    // Where rounding makes neighbouring modules overlap, the default odd-even rule would leave the
    // overlap light; winding keeps it dark.
    dark.setFillRule(Qt::WindingFill);
    for (int y = 0; y < s.Modules.Width; ++y) {
        for (int x = 0; x < s.Modules.Width; ++x) {
            if (s.Modules.IsDark(x, y))
                dark.addRect(left + x * module, top + y * module, module, module);
        }
    }
    painter.fillPath(dark, Qt::black);
}

}  // namespace

// `pageMm` is the portrait size, also for turned pages. An empty list of pages throws
// std::invalid_argument.
QByteArray WritePdf(const std::vector<PdfPage>& pages, QSizeF pageMm) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(7200);
    // ExactMatch keeps Qt from replacing a size by a standard one close to it.
    writer.setPageSize(pageMm == QSizeF(210, 297)
                           ? QPageSize(QPageSize::A4)
                           : QPageSize(pageMm, QPageSize::Millimeter, {}, QPageSize::ExactMatch));
    // Without margins the painter's origin is the corner of the paper, so millimetres count from
    // its edge.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator("Velmira tests");
    const auto orient = [&](const PdfPage& page) {
        writer.setPageOrientation(page.Turned ? QPageLayout::Landscape : QPageLayout::Portrait);
    };
    if (pages.empty()) throw std::invalid_argument("a PDF needs a page");
    // Starting the painter begins the first page, so its orientation must be set before that;
    // later pages need theirs before newPage().
    orient(pages.front());
    QPainter painter(&writer);
    for (std::size_t k = 0; k < pages.size(); ++k) {
        const PdfPage& page = pages[k];
        if (k > 0) {
            orient(page);
            writer.newPage();
        }
        painter.save();
        // On a turned A4 page the point (x, y) lands at (297 - y, x) mm, so the portrait's top
        // left becomes the landscape's top right. The save and restore around it keep the turn
        // from reaching the next page.
        if (page.Turned) {
            // The portrait page turned a quarter clockwise onto the landscape one.
            painter.translate(pageMm.height() * kUnitsPerMm, 0);
            painter.rotate(90);
        }
        DrawText(painter, 12, page.TextLines / 2, page.Symbols);
        for (const SymbolOnPage& s : page.Symbols)
            DrawSymbol(painter, s);
        DrawText(painter, 200, page.TextLines - page.TextLines / 2, page.Symbols);
        painter.restore();
    }
    // The writer completes the file here; `bytes` must not be returned earlier.
    painter.end();
    return bytes;
}

// Ten pages of marks with a single symbol, on the seventh.
QByteArray InvoicePdf(const std::string& text) {
    std::vector<PdfPage> pages(10, PdfPage{{}, 50});
    pages[6].Symbols.push_back({Encode(text, 5, 'M'), 150, 120, 25});
    return WritePdf(pages);
}

std::string WriteSvg(const Symbol& symbol, double module, double left, double top, bool transparent,
                     const std::string& extra) {
    // Includes four quiet modules on each side: 21 modules at a `module` of 2 give a view box 58
    // units wide, with the first module 8 units in.
    const int side = symbol.Width + 8;
    std::ostringstream svg;
    // The default six digits would round 1234.5678 to 1234.57 and move module edges.
    svg.precision(10);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        << " viewBox=\"" << left << ' ' << top << ' ' << side * module << ' ' << side * module
        << "\">\n";
    if (!transparent) {
        svg << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << side * module
            << "\" height=\"" << side * module << "\" fill=\"#fff\"/>\n";
    }
    for (int y = 0; y < symbol.Width; ++y) {
        for (int x = 0; x < symbol.Width; ++x) {
            if (!symbol.IsDark(x, y)) continue;
            svg << "<rect x=\"" << left + (x + 4) * module << "\" y=\"" << top + (y + 4) * module
                << "\" width=\"" << module << "\" height=\"" << module << "\"/>\n";
        }
    }
    // `extra` goes in unescaped and last, so what it draws lies over the symbol.
    svg << extra << "</svg>\n";
    return svg.str();
}

// Objects are numbered from 1 in the order given, and the first must be the catalog, because the
// trailer names object 1 as the root.
std::string HandWrittenPdf(const std::vector<std::string>& objects, const std::string& trailer) {
    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    for (const std::string& body : objects) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    }
    const std::size_t xref = pdf.size();
    // The table has one entry more than there are objects: number 0, the head of the free list.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t at : offsets) {
        // An entry must be exactly 20 bytes, its space and newline included, as readers find
        // entries by multiplying; the 21st holds the terminator.
        char entry[21];
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", at);
        pdf += entry;
    }
    return pdf + "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R " +
           trailer + ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// The order of the objects fixes the numbers written into them: catalog 1, page tree 2, content 3,
// pages from 4. Two pages give the kids `4 0 R 5 0 R`, and both share the one content stream.
std::string PdfWithContent(const std::string& content, int pages, const std::string& mediaBox) {
    std::string kids;
    for (int page = 0; page < pages; ++page)
        kids += std::to_string(page + 4) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
    for (int page = 0; page < pages; ++page) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [" + mediaBox +
                          "] /Contents 3 0 R >>");
    }
    return HandWrittenPdf(objects);
}

// The inline image declares 1,000,000 × 1,000,000 grey pixels of 8 bits, which is 10^12 bytes, but
// carries 100. Neighbouring bytes differ by 37 modulo 256, so the data cannot contain the end
// marker `EI`, whose letters are 4 apart.
std::string PdfDrawnForHours() {
    std::string claimed(100, '\0');
    for (std::size_t k = 0; k < claimed.size(); ++k)
        claimed[k] = static_cast<char>(k * 37);
    return PdfWithContent("q 500 0 0 700 50 50 cm\nBI /W 1000000 /H 1000000 /BPC 8 /CS /G ID " +
                          claimed + "\nEI\nQ");
}

}  // namespace velmira::testing

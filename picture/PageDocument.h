#pragma once

#include <QImage>
#include <QPointF>
#include <QSize>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "picture/PictureError.h"

namespace velmira::picture {

// A page's place in its document's own units (PDF points, SVG user units): the units of its
// top-left corner as shown, and its width and height, a page turned by its /Rotate turned.
struct PageArea {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

// A document of pages drawn from vector (or embedded raster) content, rendered at any scale:
// a PDF through poppler, or an SVG through Qt's renderer. Pages are numbered from 0 here.
class PageDocument {
public:
    virtual ~PageDocument() = default;

    virtual const char* KindName() const = 0;  // "PDF" or "SVG"
    virtual int PageCount() const = 0;
    virtual PageArea AreaOf(int page) const = 0;
    // Units in an inch: 72 for PDF points, 96 for SVG user units (CSS pixels).
    virtual double UnitsPerInch() const = 0;
    // Pixels a unit at which a page is first read.
    virtual double FirstScale(int page) const = 0;
    // The most pixels a unit any render of the document is made at.
    virtual double MostScale() const = 0;
    // Whether the renderer places a region at a fractional pixel: an SVG is drawn through a
    // transform, a PDF page from whole pixels.
    virtual bool FractionalOrigin() const = 0;
    // The part of the page drawn at `scale` pixels a unit whose top-left pixel is `origin`
    // (pixels from the page's top-left corner at that scale) and `size` pixels large, on
    // white. Throws PictureError when the page cannot be drawn, and ReadStopped when `stop`
    // (when set) says so before the drawing ends.
    virtual QImage Render(int page, double scale, QPointF origin, QSize size,
                          const std::function<bool()>& stop) const = 0;
};

// The PDF or SVG document in `bytes`, told by content; none when the bytes are neither.
// Starts Qt's offscreen platform first, in a program with a QtReadingProcess (QtProcess.h).
// Throws PictureError for a document that cannot be opened: damaged beyond repair, holding
// no page, or encrypted with a password.
std::unique_ptr<PageDocument> OpenDocument(std::span<const std::uint8_t> bytes);

}  // namespace velmira::picture

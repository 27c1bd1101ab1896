#pragma once

#include <memory>
#include <span>

#include "picture/PageDocument.h"

namespace velmira::picture {

// A PDF read through Debian's poppler. Its pages are drawn at any resolution up to 1,200 dpi;
// the positions it gives are in points from the top-left corner of the page as shown. Each
// page is drawn on a thread of its own, so that a render poppler never finishes (an image
// that claims 10⁶ × 10⁶ pixels: poppler asks its abort callback only between operators) can
// be given up; a render given up goes on alone, holding the document, until poppler ends it.
class PdfDocument final : public PageDocument {
public:
    // Throws PictureError when poppler cannot open the file, when it needs a password, or when
    // it holds no page.
    explicit PdfDocument(std::span<const std::uint8_t> bytes);
    ~PdfDocument() override;

    const char* KindName() const override { return "PDF"; }
    int PageCount() const override;
    PageArea AreaOf(int page) const override;
    double UnitsPerInch() const override { return kPointsPerInch; }
    double FirstScale(int) const override { return kFirstDpi / kPointsPerInch; }
    double MostScale() const override { return kMostDpi / kPointsPerInch; }
    bool FractionalOrigin() const override { return false; }
    QImage Render(int page, double scale, QPointF origin, QSize size,
                  const std::function<bool()>& stop) const override;

    static constexpr double kPointsPerInch = 72;
    static constexpr double kFirstDpi = 150;
    static constexpr double kMostDpi = 1200;

    struct Opened;  // the file's bytes and poppler's document, shared with every render

private:
    // Throws PictureError while a render given up is still running.
    void RefuseWhileDrawing() const;

    std::shared_ptr<Opened> opened_;
};

// Whether a render that was given up may still run inside poppler: a program that ends then
// ends at once, without the exit handlers that would tear poppler down beneath it.
bool RendersLeftRunning();

}  // namespace velmira::picture

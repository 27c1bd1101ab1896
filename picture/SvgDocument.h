#pragma once

#include <QByteArray>
#include <QRectF>
#include <memory>
#include <span>

#include "picture/PageDocument.h"

class QSvgRenderer;

namespace velmira::picture {

// The SVG in `bytes` with every reference to anything outside it taken out, so that drawing
// it never reads a file or asks a server: an <image> whose href is not a data: URL goes
// (Qt's renderer loads a local file it names), as does any other href that is not a
// fragment of this document (#id); the document type declaration, processing instructions
// (xml-stylesheet) and comments are dropped. `depth` (when given) is told how deep its
// elements nest, the root being 1. Throws PictureError for XML that is not well-formed.
QByteArray WithoutExternalReferences(std::span<const std::uint8_t> bytes, int* depth = nullptr);

// An SVG drawn through Qt's renderer, one page, after WithoutExternalReferences. Positions
// are in the SVG's user units, those of its root viewBox.
class SvgDocument final : public PageDocument {
public:
    // Throws PictureError when Qt cannot read the SVG (its elements nested more deeply than
    // kMostSvgDepth among the reasons) or it has no area.
    explicit SvgDocument(std::span<const std::uint8_t> bytes);
    ~SvgDocument() override;

    const char* KindName() const override { return "SVG"; }
    int PageCount() const override { return 1; }
    PageArea AreaOf(int page) const override;
    double UnitsPerInch() const override { return kUnitsPerInch; }
    double FirstScale(int page) const override;
    double MostScale() const override;
    bool FractionalOrigin() const override { return true; }
    // Qt's renderer cannot be stopped midway: `stop` is asked before it starts.
    QImage Render(int page, double scale, QPointF origin, QSize size,
                  const std::function<bool()>& stop) const override;

    static constexpr double kUnitsPerInch = 96;
    // Qt's renderer refuses an SVG whose elements nest more deeply than this.
    static constexpr int kMostSvgDepth = 2048;

private:
    std::unique_ptr<QSvgRenderer> renderer_;
    QRectF viewBox_;
};

}  // namespace velmira::picture

#include "picture/PdfDocument.h"

#include <poppler-qt6.h>

#include <QDateTime>
#include <QVariant>
#include <cmath>
#include <limits>
#include <string>

namespace velmira::picture {

namespace {

// A page that poppler is still drawing after this long is given up: a damaged or hostile
// content stream must not hold a worker for ever.
constexpr qint64 kMostRenderMilliseconds = 30'000;

bool RenderTakesTooLong(const QVariant& started) {
    return QDateTime::currentMSecsSinceEpoch() - started.toLongLong() > kMostRenderMilliseconds;
}

}  // namespace

PdfDocument::PdfDocument(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PictureError("cannot read the PDF: more than 2 GB of data");
    }
    bytes_ = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<qsizetype>(bytes.size()));
    document_ = Poppler::Document::loadFromData(bytes_);
    if (!document_) throw PictureError("cannot read the PDF: it is damaged or not a PDF");
    if (document_->isLocked()) {
        throw PictureError("cannot read the PDF: it is encrypted and needs a password");
    }
    if (document_->numPages() < 1) throw PictureError("cannot read the PDF: it holds no page");
    document_->setPaperColor(Qt::white);
    // Without antialiasing poppler darkens every pixel a dark area touches: at 2 px a module the
    // light modules between dark ones would vanish. With it, an edge is a grey level between.
    document_->setRenderHint(Poppler::Document::Antialiasing);
    document_->setRenderHint(Poppler::Document::TextAntialiasing);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::PageCount() const {
    return document_->numPages();
}

PageArea PdfDocument::AreaOf(int page) const {
    const std::unique_ptr<Poppler::Page> p = document_->page(page);
    if (!p) {
        throw PictureError("cannot read page %1 of the PDF", {std::to_string(page + 1)});
    }
    const QSizeF size = p->pageSizeF();  // in points, turned as the page is shown
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height())) {
        throw PictureError("page %1 of the PDF has no area", {std::to_string(page + 1)});
    }
    return {0, 0, size.width(), size.height()};
}

QImage PdfDocument::Render(int page, double scale, QPointF origin, QSize size) const {
    const std::unique_ptr<Poppler::Page> p = document_->page(page);
    if (!p) {
        throw PictureError("cannot read page %1 of the PDF", {std::to_string(page + 1)});
    }
    const double dpi = scale * kPointsPerInch;
    QImage picture =
        p->renderToImage(dpi, dpi, static_cast<int>(std::lround(origin.x())),
                         static_cast<int>(std::lround(origin.y())), size.width(), size.height(),
                         Poppler::Page::Rotate0, nullptr, nullptr, RenderTakesTooLong,
                         QVariant(QDateTime::currentMSecsSinceEpoch()));
    if (picture.isNull() || picture.size() != size) {
        throw PictureError("cannot draw page %1 of the PDF", {std::to_string(page + 1)});
    }
    return picture;
}

}  // namespace velmira::picture

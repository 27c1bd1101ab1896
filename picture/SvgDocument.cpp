#include "picture/SvgDocument.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace velmira::picture {

namespace {

// A page is first drawn with its longer side this many pixels long: a generator's symbol of
// one user unit a module gets tens of pixels a module, and a page-sized drawing about 150 dpi.
constexpr double kFirstLongerSide = 2048;
// And never finer than this, in pixels a user unit (about 1,200 dpi): no symbol needs more.
constexpr double kMostScale = 12.5;

bool IsHref(const QXmlStreamAttribute& attribute) {
    return attribute.name() == u"href";
}

bool IsFragment(QStringView value) {
    return value.trimmed().startsWith(u'#');
}

bool IsDataUrl(QStringView value) {
    return value.trimmed().left(5).compare(u"data:", Qt::CaseInsensitive) == 0;
}

}  // namespace

QByteArray WithoutExternalReferences(std::span<const std::uint8_t> bytes, int* depth) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PictureError("cannot read the SVG: more than 2 GB of data");
    }
    QXmlStreamReader reader(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<qsizetype>(bytes.size())));
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    int open = 0, deepest = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
            case QXmlStreamReader::StartElement: {
                const QXmlStreamAttributes attributes = reader.attributes();
                // A picture from elsewhere is left out whole: without its href Qt would only
                // complain, and with it Qt would read the file it names.
                if (reader.name() == u"image" &&
                    std::ranges::any_of(attributes, [](const QXmlStreamAttribute& a) {
                        return IsHref(a) && !IsDataUrl(a.value()) && !IsFragment(a.value());
                    })) {
                    reader.skipCurrentElement();
                    break;
                }
                deepest = std::max(deepest, ++open);
                writer.writeStartElement(reader.qualifiedName().toString());
                for (const QXmlStreamNamespaceDeclaration& ns : reader.namespaceDeclarations()) {
                    writer.writeAttribute(ns.prefix().isEmpty()
                                              ? QStringLiteral("xmlns")
                                              : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                          ns.namespaceUri().toString());
                }
                for (const QXmlStreamAttribute& a : attributes) {
                    if (IsHref(a) && !IsFragment(a.value()) &&
                        !(reader.name() == u"image" && IsDataUrl(a.value()))) {
                        continue;
                    }
                    writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                --open;
                writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (reader.isCDATA()) {
                    writer.writeCDATA(reader.text().toString());
                } else {
                    writer.writeCharacters(reader.text().toString());
                }
                break;
            default:  // the DTD, processing instructions, comments, unresolved entities
                break;
        }
    }
    if (reader.hasError()) {
        throw PictureError(
            "cannot read the SVG: %1 at line %2",
            {reader.errorString().toStdString(), std::to_string(reader.lineNumber())});
    }
    writer.writeEndDocument();
    if (depth) *depth = deepest;
    return out;
}

SvgDocument::SvgDocument(std::span<const std::uint8_t> bytes) {
    int depth = 0;
    renderer_ = std::make_unique<QSvgRenderer>(WithoutExternalReferences(bytes, &depth));
    if (!renderer_->isValid() && depth > kMostSvgDepth) {
        throw PictureError(
            "the SVG nests its elements too deeply for Qt's renderer (%1 levels, of at most %2); "
            "saved with fewer nested groups, or as a PDF, it can be read",
            {std::to_string(depth), std::to_string(kMostSvgDepth)});
    }
    if (!renderer_->isValid()) throw PictureError("cannot read the SVG: Qt cannot draw it");
    viewBox_ = renderer_->viewBoxF();
    const bool finite = std::isfinite(viewBox_.x()) && std::isfinite(viewBox_.y()) &&
                        std::isfinite(viewBox_.width()) && std::isfinite(viewBox_.height());
    if (!finite || !(viewBox_.width() > 0) || !(viewBox_.height() > 0)) {
        throw PictureError("cannot read the SVG: it has no area");
    }
}

SvgDocument::~SvgDocument() = default;

PageArea SvgDocument::AreaOf(int) const {
    return {viewBox_.x(), viewBox_.y(), viewBox_.width(), viewBox_.height()};
}

double SvgDocument::FirstScale(int) const {
    return std::min(kFirstLongerSide / std::max(viewBox_.width(), viewBox_.height()), MostScale());
}

double SvgDocument::MostScale() const {
    // A tiny drawing (a viewBox of 29 × 29 units, one a module) may be drawn at many pixels
    // a unit; the bound is on pixels, as for a page of about 1,200 dpi.
    return std::max(kMostScale,
                    4 * kFirstLongerSide / std::max(viewBox_.width(), viewBox_.height()));
}

QImage SvgDocument::Render(int, double scale, QPointF origin, QSize size,
                           const std::function<bool()>& stop) const {
    if (stop && stop()) throw ReadStopped();
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    if (picture.isNull()) throw PictureError("not enough memory to draw the SVG");
    // A generator's SVG often has no background of its own: it is drawn on white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.translate(-origin);
    renderer_->render(&painter, QRectF(0, 0, viewBox_.width() * scale, viewBox_.height() * scale));
    painter.end();
    return picture;
}

}  // namespace velmira::picture

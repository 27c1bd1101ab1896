#include "picture/PageDocument.h"

#include <algorithm>

#include "picture/DocumentSignature.h"
#include "picture/PdfDocument.h"
#include "picture/QtProcess.h"
#include "picture/SvgDocument.h"

namespace velmira::picture {

std::unique_ptr<PageDocument> OpenDocument(std::span<const std::uint8_t> bytes) {
    const DocumentKind kind =
        DocumentKindOf(bytes.first(std::min(bytes.size(), kDocumentSignatureBytes)));
    // A page's text is drawn through Qt's font database, which needs a QGuiApplication.
    if (kind != DocumentKind::None) StartQtForDocuments();
    switch (kind) {
        case DocumentKind::Pdf:
            return std::make_unique<PdfDocument>(bytes);
        case DocumentKind::Svg:
            return std::make_unique<SvgDocument>(bytes);
        case DocumentKind::None:
            break;
    }
    return nullptr;
}

}  // namespace velmira::picture

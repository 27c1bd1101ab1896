#include "picture/PageDocument.h"

#include <algorithm>

#include "picture/DocumentSignature.h"
#include "picture/PdfDocument.h"
#include "picture/SvgDocument.h"

namespace velmira::picture {

std::unique_ptr<PageDocument> OpenDocument(std::span<const std::uint8_t> bytes) {
    switch (DocumentKindOf(bytes.first(std::min(bytes.size(), kDocumentSignatureBytes)))) {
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

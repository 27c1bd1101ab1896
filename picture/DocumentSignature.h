#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmira::picture {

// How many bytes from the front of a file DocumentKindOf looks at: an SVG may put an XML
// declaration, comments and a document type declaration before its root element.
inline constexpr std::size_t kDocumentSignatureBytes = 4096;

enum class DocumentKind { None, Pdf, Svg };

// What the first bytes of a file (up to kDocumentSignatureBytes of them) say it is: a PDF
// when it begins with "%PDF-", an SVG when its XML root element is `svg` (after an optional
// byte order mark, XML declaration, processing instructions, comments and DOCTYPE), else
// None. A file's name says nothing.
DocumentKind DocumentKindOf(std::span<const std::uint8_t> head);

}  // namespace velmira::picture

#pragma once

#include <cstddef>
#include <cstdint>

namespace velmira::fuzz {

enum class DocumentRoad { Pdf, Svg };

// Opens the bytes as a PDF through poppler or as an SVG through Qt's renderer and reads its
// first pages as the command-line reader does, each render refused past the fuzz budget. The
// document's own PictureError is an outcome like any read; a read that is not verified, text
// that is not UTF-8 or a page outside the document is a finding.
int ReadDocumentInput(const std::uint8_t* data, std::size_t size, DocumentRoad road);

}  // namespace velmira::fuzz

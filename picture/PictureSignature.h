#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmira::picture {

// How many bytes from the front of a file PictureSignature looks at.
inline constexpr std::size_t kSignatureBytes = 32;

// True when the first bytes of a file (up to kSignatureBytes of them) begin like a picture
// of one of the formats read here: BMP, PNG, JPEG, GIF, WebP or TIFF. A file's name says
// nothing; a text file, an archive or a PDF is told apart by its first bytes.
bool HasPictureSignature(std::span<const std::uint8_t> head);

// True when the first bytes begin like a format that may hold several pictures: an animated
// GIF (GIF89a) or a TIFF of pages. Any other picture is one, and is not counted.
bool MayHoldSeveralPictures(std::span<const std::uint8_t> head);

// How many pictures a file holds, counted without Qt as Qt's readers count them: the frames
// of a GIF (giflib), the pages of a TIFF (libtiff); 1 for any other file, and for one whose
// pictures cannot be counted.
int CountPictures(std::span<const std::uint8_t> fileBytes);

}  // namespace velmira::picture

#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace velmira::picture {

// Writes width × height pixels of 8-bit R G B, row by row from the top, as a PNG file
// through libspng. Throws PictureError when the file cannot be written.
void WritePngRgb(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace velmira::picture

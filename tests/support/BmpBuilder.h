#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/Canvas.h"

namespace velmira::testing {

// The bytes of a 24-bit BMP file with 54-byte headers and padded rows, written bottom-up
// (or top-down, with a negative height, when asked): the Canvas of pixel(x, y), from the top
// left, for pictures that are no symbol. Symbols are drawn with DrawSymbol.
std::vector<std::uint8_t> MakeBmp24(int width, int height,
                                    const std::function<Rgb(int x, int y)>& pixel,
                                    bool topDown = false);

// Overwrites the little-endian 32-bit field at `offset` (18 width, 22 height, 10 data offset).
void PatchLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);

// A directory of its own under the system's temporary directory, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return path_; }
    // Writes `bytes` to `name` inside the directory and returns the file's path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

private:
    std::string path_;
};

}  // namespace velmira::testing

/*
 * Builds BMP bytes from a pixel function and keeps test files in a temporary directory tied to an
 * object's lifetime. MakeBmp24 paints a Canvas and lets it write the file, while Canvas calls back
 * into PatchLe32 for its header fields, so the two sources need each other. ScratchDir puts such
 * bytes on disk under a path that a test can hand on.
 */
#include "tests/support/BmpBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmira::testing {

void PatchLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    // Lowest byte first: 54 at offset 10 gives 36 00 00 00 in hex. at() throws when the field runs
    // past the end.
    for (int k = 0; k < 4; ++k)
        bytes.at(offset + k) = static_cast<std::uint8_t>(value >> (8 * k));
}

std::vector<std::uint8_t> MakeBmp24(int width, int height,
                                    const std::function<Rgb(int x, int y)>& pixel, bool topDown) {
    Canvas canvas(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            canvas.Set(x, y, pixel(x, y));
    }
    return canvas.Bmp24(topDown ? RowOrder::TopDown : RowOrder::BottomUp);
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmira-test-XXXXXX").string();
    // mkdtemp replaces the Xs in place, so it needs the string's own writable buffer, and path_ is
    // taken only afterwards.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const {
    const std::string path = (std::filesystem::path(path_) / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also sets the stream's state, so this one check covers opening and writing.
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace velmira::testing

#include "tests/support/BmpBuilder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace velmira::testing {

void PatchLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes.at(offset + k) = static_cast<std::uint8_t>(value >> (8 * k));
}

std::vector<std::uint8_t> MakeBmp24(int width, int height,
                                    const std::function<Rgb(int x, int y)>& pixel, bool topDown) {
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t dataSize = stride * height;
    std::vector<std::uint8_t> bytes(54 + dataSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PatchLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    PatchLe32(bytes, 10, 54);
    PatchLe32(bytes, 14, 40);
    PatchLe32(bytes, 18, static_cast<std::uint32_t>(width));
    PatchLe32(bytes, 22, static_cast<std::uint32_t>(topDown ? -height : height));
    bytes[26] = 1;   // planes
    bytes[28] = 24;  // bits per pixel
    PatchLe32(bytes, 34, static_cast<std::uint32_t>(dataSize));
    PatchLe32(bytes, 38, 2835);  // 72 dots per inch
    PatchLe32(bytes, 42, 2835);
    for (int y = 0; y < height; ++y) {
        const int storedRow = topDown ? y : height - 1 - y;
        std::uint8_t* row = bytes.data() + 54 + stride * storedRow;
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            row[3 * x] = c.B;
            row[3 * x + 1] = c.G;
            row[3 * x + 2] = c.R;
        }
    }
    return bytes;
}

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmira-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDir::Write(const std::string& name,
                              const std::vector<std::uint8_t>& bytes) const {
    const std::string path = (std::filesystem::path(path_) / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace velmira::testing

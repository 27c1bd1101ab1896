#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace velmira::bench {

// The least that any reader of these files must do, and the floor the decoder is measured
// against: read the 24-bit BMP file and threshold its blue bytes into a 16-bit dark/light
// mask, as the decoder's first stage does, and nothing else. Its buffers are kept from one
// file to the next, as the decoder keeps its own.
//
// The file is read into page-aligned memory. The kernel copies a file's pages out with
// "rep movsb", and on some processors (AMD EPYC here) that copy is about ten times slower
// when the destination lies 1 to 31 bytes past a 64-byte boundary relative to the source,
// which is where a large vector's data lands (glibc puts it 16 bytes into its pages).
class PictureFloor {
public:
    void Read(const std::string& path);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row by row from the top: 1 dark, 0 light.
    std::span<const std::int16_t> Mask() const { return mask_; }

private:
    struct Free {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<std::uint8_t[], Free> file_;
    std::size_t capacity_ = 0;
    std::vector<std::int16_t> mask_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace velmira::bench

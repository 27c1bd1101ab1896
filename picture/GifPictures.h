#pragma once

#include <gif_lib.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace velmira::picture {

// True for bytes that begin like a GIF, 87a or 89a.
bool IsGif(std::span<const std::uint8_t> bytes);

// A GIF read by giflib from bytes in memory, which outlive it; closed with it.
class GifReading {
public:
    explicit GifReading(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    GifReading(const GifReading&) = delete;
    GifReading& operator=(const GifReading&) = delete;
    ~GifReading();

    // Reads the header and the logical screen with its colour table; false where giflib
    // refuses them.
    bool Open();
    GifFileType* File() { return file_; }

private:
    static int Read(GifFileType* file, GifByteType* into, int count);

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    GifFileType* file_ = nullptr;
};

// The frames of a GIF, counted as Qt's reader counts them: every image descriptor up to
// the trailer or to the first record that does not read. 0 for a GIF whose header does not.
int CountGifFrames(std::span<const std::uint8_t> bytes);

}  // namespace velmira::picture

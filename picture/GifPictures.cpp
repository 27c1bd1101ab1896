/*
 * Recognises a GIF by its first six bytes and lets giflib read it from memory. Open registers Read
 * as giflib's source, with the object itself as user data; each call copies the next bytes and
 * moves at_ forward, so records come once and in file order. CountGifFrames walks those records
 * without decoding pixels.
 */
#include "picture/GifPictures.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velmira::picture {

bool IsGif(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t k87a[] = {'G', 'I', 'F', '8', '7', 'a'};
    static constexpr std::uint8_t k89a[] = {'G', 'I', 'F', '8', '9', 'a'};
    return bytes.size() >= 6 &&
           (std::equal(k87a, k87a + 6, bytes.begin()) || std::equal(k89a, k89a + 6, bytes.begin()));
}

GifReading::~GifReading() {
    // Null when Open failed or was never called.
    if (file_) {
        int error = 0;
        DGifCloseFile(file_, &error);
    }
}

bool GifReading::Open() {
    int error = 0;
    // giflib keeps this pointer for its later reads, so the object must not move while the file is
    // open.
    file_ = DGifOpen(this, Read, &error);
    return file_ != nullptr;
}

int GifReading::Read(GifFileType* file, GifByteType* into, int count) {
    auto& reading = *static_cast<GifReading*>(file->UserData);
    if (count <= 0) return 0;
    // With 10 bytes left, a request for 256 gets 10 and the next gets 0, which giflib sees as the
    // end of the data.
    const std::size_t n =
        std::min(static_cast<std::size_t>(count), reading.bytes_.size() - reading.at_);
    std::memcpy(into, reading.bytes_.data() + reading.at_, n);
    reading.at_ += n;
    return static_cast<int>(n);
}

int CountGifFrames(std::span<const std::uint8_t> bytes) {
    GifReading gif(bytes);
    if (!gif.Open()) return 0;
    GifFileType* file = gif.File();
    int frames = 0;
    // Each frame's descriptor is read without its pixels (DGifGetImageHeader keeps no list of
    // frames), its data blocks and every extension's skipped.
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) == GIF_ERROR) return frames;
        GifByteType* block = nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageHeader(file) == GIF_ERROR) return frames;
            if (frames == std::numeric_limits<int>::max()) return frames;
            // Counted before its data is skipped, so a frame cut short still counts.
            ++frames;
            int codeSize = 0;
            if (DGifGetCode(file, &codeSize, &block) == GIF_ERROR) return frames;
            // giflib sets block to null after the last data block; only then does the next record
            // begin.
            while (block) {
                if (DGifGetCodeNext(file, &block) == GIF_ERROR) return frames;
            }
        } else if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return frames;
            while (block) {
                if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return frames;
            }
        } else {
            return frames;
        }
    }
}

}  // namespace velmira::picture

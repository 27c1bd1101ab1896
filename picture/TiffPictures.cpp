/*
 * Recognises a TIFF and lets libtiff read it straight from memory through callbacks. Each callback
 * gets the reading itself as its handle, so the object must stay at its address, and the bytes
 * must outlive it. A failed open gives a null handle, which callers test through File() before
 * use, as CountTiffPages does.
 */
#include "picture/TiffPictures.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace velmira::picture {

// Byte order mark, then 42 in that order; BigTIFF, which has 43 there, is not accepted.
bool IsTiff(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 4 &&
           ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
            (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42));
}

TiffReading::TiffReading(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return;
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMostTiffAllocation);
    TIFFOpenOptionsSetErrorHandlerExtR(options, Error, this);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Warning, this);
    const auto read = [](thandle_t self, void* into, tmsize_t count) -> tmsize_t {
        auto& reading = *static_cast<TiffReading*>(self);
        // A seek may leave at_ past the end, where the plain subtraction would wrap. Of 100 bytes
        // with at_ at 90, a request for 20 copies 10, and the next returns 0.
        const std::uint64_t left =
            reading.at_ < reading.bytes_.size() ? reading.bytes_.size() - reading.at_ : 0;
        const auto n = static_cast<std::size_t>(
            std::min<std::uint64_t>(left, count < 0 ? 0 : static_cast<std::uint64_t>(count)));
        if (n > 0) std::memcpy(into, reading.bytes_.data() + reading.at_, n);
        reading.at_ += n;
        return static_cast<tmsize_t>(n);
    };
    const auto write = [](thandle_t, void*, tmsize_t) -> tmsize_t { return -1; };
    const auto seek = [](thandle_t self, toff_t offset, int whence) -> toff_t {
        auto& reading = *static_cast<TiffReading*>(self);
        const std::uint64_t size = reading.bytes_.size();
        // Offsets are unsigned, so a backward seek relies on wrapping: at_ 10 with an offset of -4
        // gives 6.
        std::uint64_t to = offset;
        if (whence == SEEK_CUR) to = reading.at_ + offset;
        if (whence == SEEK_END) to = size + offset;
        // A place past the end reads nothing, as a file's would.
        reading.at_ = to;
        return to;
    };
    const auto close = [](thandle_t) { return 0; };
    const auto size = [](thandle_t self) -> toff_t {
        return static_cast<TiffReading*>(self)->bytes_.size();
    };
    // Lets libtiff use the caller's bytes in place; nothing was allocated, so unmap has nothing to
    // release.
    const auto map = [](thandle_t self, void** base, toff_t* length) {
        auto& reading = *static_cast<TiffReading*>(self);
        *base = const_cast<std::uint8_t*>(reading.bytes_.data());
        *length = reading.bytes_.size();
        return 1;
    };
    const auto unmap = [](thandle_t, void*, toff_t) {};
    file_ = TIFFClientOpenExt("picture", "r", this, read, write, seek, close, size, map, unmap,
                              options);
    TIFFOpenOptionsFree(options);
}

TiffReading::~TiffReading() {
    if (file_) TIFFClose(file_);
}

int TiffReading::Error(TIFF*, void* user, const char*, const char* format, va_list args) {
    char said[256];
    // Cut to 255 characters; a later error replaces an earlier one.
    std::vsnprintf(said, sizeof said, format, args);
    static_cast<TiffReading*>(user)->lastError_ = said;
    return 1;  // handled: libtiff's own handler, which writes to standard error, is not called
}

int CountTiffPages(std::span<const std::uint8_t> bytes) {
    TiffReading tiff(bytes);
    if (!tiff.File()) return 0;
    // Each directory read in turn, up to the first that does not read: a damaged page ends
    // the count where Qt's ends it.
    int pages = 1;
    // Opening already read the first directory, hence the start at 1: three good pages give two
    // successes, then a failure.
    while (pages < std::numeric_limits<int>::max() && TIFFReadDirectory(tiff.File()))
        ++pages;
    return pages;
}

}  // namespace velmira::picture

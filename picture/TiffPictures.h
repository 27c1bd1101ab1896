#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velmira::picture {

// True for bytes that begin like a TIFF, little- or big-endian.
bool IsTiff(std::span<const std::uint8_t> bytes);

// A TIFF read by libtiff from bytes in memory, which outlive it, mapped rather than copied.
// libtiff's errors and warnings are kept here, never written to standard error; no single
// allocation of its own takes more than kMostTiffAllocation bytes.
class TiffReading {
public:
    static constexpr std::int64_t kMostTiffAllocation = std::int64_t{32} << 20;

    explicit TiffReading(std::span<const std::uint8_t> bytes);
    TiffReading(const TiffReading&) = delete;
    TiffReading& operator=(const TiffReading&) = delete;
    ~TiffReading();

    // None where libtiff does not read the header and first directory.
    TIFF* File() { return file_; }
    // libtiff's last error, as it worded it; empty for none.
    const std::string& LastError() const { return lastError_; }

private:
    static int Error(TIFF*, void* user, const char* module, const char* format, va_list args);
    static int Warning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    std::span<const std::uint8_t> bytes_;
    std::uint64_t at_ = 0;
    std::string lastError_;
    TIFF* file_ = nullptr;
};

// The pages of a TIFF, counted as Qt's reader counts them: the directories libtiff reads one
// after another; 0 for a TIFF whose header and first directory it does not read.
int CountTiffPages(std::span<const std::uint8_t> bytes);

}  // namespace velmira::picture

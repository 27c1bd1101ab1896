#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoder/designed/DecodeContext.h"

namespace velmira::decoder {

// A second reading of a bitmap's stored rows, made in the binarization's own pass, each row
// taken while it is in the cache rather than read from memory again.
class StoredRowReader {
public:
    virtual ~StoredRowReader() = default;
    // Once the header is parsed and the rows are in view (BmpPixels), before any row is
    // binarized: false leaves the rows to the binarization alone.
    virtual bool Begin(const DecodeContext& context) = 0;
    // Picture row y (from the top), its stored B G R bytes.
    virtual void Row(long long y, const std::uint8_t* bgr) = 0;
};

// Reads the 24-bit BMP file at `path` in one go and binarizes it into PixelMask: the pixel
// rows are taken from offset 54, bottom row first, and a pixel is dark when its blue byte is
// below 128. A missing, unreadable or short file (one that lacks more than the last row's padding)
// is a File error; a header size of 2^31 or
// more, above 32767, or a picture wider than 10923 pixels is an Overflow.
void ReadBitmap(DecodeContext& context, const std::string& path,
                StoredRowReader* alsoRead = nullptr);

// The same stage for file bytes already in memory.
void ReadBitmapBytes(DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                     StoredRowReader* alsoRead = nullptr);

// Raises the Overflow that a BMP of width × height pixels would meet in this stage, if any,
// so that a picture the stage can never read is refused before it is converted.
void RequireReadableSize(long long width, long long height);

}  // namespace velmira::decoder

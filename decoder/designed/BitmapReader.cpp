#include "decoder/designed/BitmapReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "decoder/support/FileDescriptor.h"
#include "decoder/support/Grouped.h"
#include "decoder/support/ScopeGuard.h"
#include "decoder/support/VectorClones.h"

namespace velmira::decoder {

namespace {

constexpr std::size_t kHeaderBytes = 54;
// The blue byte of each pixel sits at byte column 3 × x, a 16-bit value: 10922 is the last
// column that fits, so 10923 pixels is the widest picture the binarizer can walk.
constexpr long long kWidestPicture = 10923;
// ImageHeight is a 16-bit value.
constexpr long long kTallestPicture = 32767;

[[noreturn]] void FileError(const std::string& what) {
    throw DecodeError(DecodeErrorKind::File, what);
}

// A size the decoder cannot read, said in pixels first; the arithmetic that fails follows.
[[noreturn]] void TooLarge(long long pixels, const char* extent, long long most,
                           const std::string& arithmetic) {
    throw DecodeError(DecodeErrorKind::Overflow,
                      std::string("the picture is %1 px ") + extent +
                          "; the decoder reads pictures up to %2 px " + extent + " (%3)",
                      {Grouped(pixels), Grouped(most), arithmetic});
}

// A side of the picture as the 16-bit value the decoder holds it in.
Int16 PictureSide(long long pixels, const char* extent, long long most) {
    try {
        return Int16(Int32(pixels).Value());
    } catch (const DecodeError& e) {
        TooLarge(pixels, extent, most, e.Detail());
    }
}

// Reads exactly `count` bytes; a file or pipe that ends first is short.
void ReadExactly(int fd, std::uint8_t* into, std::size_t count, std::int64_t expected,
                 const std::string& path) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, into + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FileError("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0) {
            FileError(path + " ended before the " + std::to_string(expected) +
                      " bytes its header needs");
        }
        done += static_cast<std::size_t>(n);
    }
}

// The little-endian 32-bit value of bytes offset .. offset + 3, assembled from the top byte
// down with checked 32-bit arithmetic, so that a value of 2^31 or more (the negative height
// of a top-down bitmap) is an overflow.
Int32 HeaderField(const std::array<std::uint8_t, 54>& header, std::size_t offset) {
    Int32 v = header[offset + 3];
    for (int k = 2; k >= 0; --k)
        v = v * 256 + header[offset + k];
    return v;
}

// The width or height field, its overflow said in words first.
Int32 HeaderSize(const std::array<std::uint8_t, 54>& header, std::size_t offset, const char* name) {
    try {
        return HeaderField(header, offset);
    } catch (const DecodeError& e) {
        throw DecodeError(DecodeErrorKind::Overflow,
                          std::string("the picture's ") + name +
                              " is negative, as in a top-down bitmap, or 2^31 px or more; the "
                              "decoder reads bottom-up bitmaps only (%1)",
                          {e.Detail()});
    }
}

// The binarizer reads three bytes a pixel and never the padding, so the last stored row
// needs only 3 × width bytes: every row but the last whole, then that much of the last.
std::int64_t PixelBytes(const DecodeContext& c) {
    return static_cast<std::int64_t>(c.RowStride.Value()) * (c.HeaderHeight.Value() - 1) +
           static_cast<std::int64_t>(c.HeaderWidth.Value()) * 3;
}

void RequireWalkableWidth(long long width) {
    if (width > kWidestPicture) {
        TooLarge(width, "wide", kWidestPicture,
                 "byte column 3 × " + std::to_string(kWidestPicture) +
                     " does not fit in 16 signed bits");
    }
}

void ParseHeader(DecodeContext& c) {
    c.HeaderWidth = HeaderSize(c.BmpHeader, 18, "width");
    c.ImageWidth = PictureSide(c.HeaderWidth.Value(), "wide", kWidestPicture);
    const Int32 packed = c.HeaderWidth * 3;
    const Int32 r = Mod(packed, Int32(4));
    c.RowStride = r == 0 ? packed : packed + 4 - r;
    c.HeaderHeight = HeaderSize(c.BmpHeader, 22, "height");
    c.ImageHeight = PictureSide(c.HeaderHeight.Value(), "tall", kTallestPicture);
    if (c.RowStride.Value() < 1 || c.HeaderHeight.Value() < 1) {
        detail::ThrowEmptyDimension(c.RowStride.Value(), c.HeaderHeight.Value());
    }
}

// `source` is the path the bitmap was read from, or empty for bytes handed over.
void RequireLength(std::size_t length, std::int64_t needed, const std::string& source) {
    if (static_cast<std::int64_t>(length) >= needed) return;
    if (source.empty()) {
        throw DecodeError(DecodeErrorKind::File, "the bitmap holds %1 bytes, its header needs %2",
                          {std::to_string(length), std::to_string(needed)});
    }
    throw DecodeError(DecodeErrorKind::File, "%1 holds %2 bytes, its header needs %3",
                      {source, std::to_string(length), std::to_string(needed)});
}

// One stored row into mask values: 1 where blue, the first byte of a pixel, is below 128.
VELMIRA_VECTOR_CLONES
void BinarizeRow(const std::uint8_t* blue, std::int16_t* row, long long width) {
    for (long long x = 0; x < width; ++x)
        row[x] = blue[3 * x] < 128 ? 1 : 0;
}

// One pass over the stored rows: stored row j becomes picture row ImageHeight - 1 - j, and a
// pixel is dark when its first byte, blue, is below 128. Green, red and padding are not read.
void Binarize(DecodeContext& c, StoredRowReader* alsoRead) {
    const long long width = c.ImageWidth.Value();
    const long long height = c.ImageHeight.Value();
    RequireWalkableWidth(width);
    c.PixelMask.ResetForOverwrite(width, height);
    if (alsoRead && !alsoRead->Begin(c)) alsoRead = nullptr;
    for (long long j = 0; j < height; ++j) {
        const std::span<const std::uint8_t> stored = c.BmpPixels.Row(static_cast<std::int32_t>(j));
        const std::span<std::int16_t> row = c.PixelMask.Row(height - 1 - j);
        BinarizeRow(stored.data(), row.data(), width);
        if (alsoRead) alsoRead->Row(height - 1 - j, stored.data());
    }
}

void ReadFromBytes(DecodeContext& c, std::span<const std::uint8_t> bytes, const std::string& source,
                   StoredRowReader* alsoRead) {
    RequireLength(bytes.size(), kHeaderBytes, source);
    std::memcpy(c.BmpHeader.data(), bytes.data(), kHeaderBytes);
    ParseHeader(c);
    RequireLength(bytes.size(), kHeaderBytes + PixelBytes(c), source);
    c.BmpPixels = BmpRows(bytes.data() + kHeaderBytes, bytes.size() - kHeaderBytes,
                          c.RowStride.Value(), c.HeaderHeight.Value());
    const ScopeGuard dropView([&] { c.BmpPixels = {}; });
    Binarize(c, alsoRead);
}

}  // namespace

void ReadBitmap(DecodeContext& context, const std::string& path, StoredRowReader* alsoRead) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) FileError("cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) FileError("cannot examine " + path);
    if (S_ISDIR(info.st_mode)) FileError(path + " is a directory");
    // A regular file's length is checked against its header before anything is allocated; a
    // pipe has no length, so it is read only as far as its header accounts for.
    const bool sized = S_ISREG(info.st_mode);
    const auto length = static_cast<std::size_t>(info.st_size);
    if (sized) RequireLength(length, kHeaderBytes, path);
    ReadExactly(file.Get(), context.BmpHeader.data(), kHeaderBytes, kHeaderBytes, path);
    ParseHeader(context);
    const std::int64_t needed = static_cast<std::int64_t>(kHeaderBytes) + PixelBytes(context);
    if (sized) {
        RequireLength(length, needed, path);
        context.FileBytes.Resize(static_cast<std::size_t>(needed));
        ReadExactly(file.Get(), context.FileBytes.Data() + kHeaderBytes,
                    static_cast<std::size_t>(needed) - kHeaderBytes, needed, path);
    } else {
        // No length to check against: the buffer grows with what arrives, never ahead of it,
        // so a header that lies costs no more memory than the bytes that came with it.
        context.FileBytes.Resize(kHeaderBytes);
        constexpr std::size_t kChunk = 1 << 20;
        try {
            while (static_cast<std::int64_t>(context.FileBytes.Size()) < needed) {
                const std::size_t have = context.FileBytes.Size();
                const std::size_t step =
                    std::min<std::size_t>(kChunk, static_cast<std::size_t>(needed) - have);
                context.FileBytes.Resize(have + step);
                ReadExactly(file.Get(), context.FileBytes.Data() + have, step, needed, path);
            }
        } catch (const DecodeError&) {
            context.FileBytes.Release();  // a short pipe leaves no buffer behind
            throw;
        }
    }
    std::memcpy(context.FileBytes.Data(), context.BmpHeader.data(), kHeaderBytes);
    ReadFromBytes(context, context.FileBytes.Bytes(), path, alsoRead);
}

void ReadBitmapBytes(DecodeContext& context, std::span<const std::uint8_t> fileBytes,
                     StoredRowReader* alsoRead) {
    ReadFromBytes(context, fileBytes, "", alsoRead);
}

void RequireReadableSize(long long width, long long height) {
    // The same conversions, in the same order, as a header of this size meets in ParseHeader
    // and then Binarize.
    (void)PictureSide(width, "wide", kWidestPicture);
    (void)PictureSide(height, "tall", kTallestPicture);
    RequireWalkableWidth(width);
}

}  // namespace velmira::decoder

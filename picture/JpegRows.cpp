#include <turbojpeg.h>

#include <climits>
#include <memory>
#include <string>

#include "decoder/ModuleAnalyzeImage.h"
#include "picture/PictureError.h"
#include "picture/RowsLoaders.h"

namespace velmira::picture {

namespace {

// A JPEG starts with its SOI marker and, in every file a writer makes, a second marker after.
bool IsJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Whether the frame is progressive (SOF2, SOF6, SOF10, SOF14): libjpeg then keeps every
// coefficient of the picture until the last scan. Walks the marker segments up to the frame
// header; a file that ends or breaks first is taken as progressive, the dearer case.
bool IsProgressive(std::span<const std::uint8_t> bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return true;
        const std::uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill bytes before a marker
            ++at;
            continue;
        }
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) return (marker & 0x03) == 0x02;
        at += 2 + (std::size_t{bytes[at + 2]} << 8 | bytes[at + 3]);
    }
    return true;
}

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Decompressor = std::unique_ptr<void, HandleCloser>;

// A JPEG of greys or of colours, decoded by libjpeg-turbo into the Rows buffer and handed over
// a row at a time. A colour picture is decoded to R G B, as Qt's reader decodes it (the same
// libjpeg, with its accurate DCT and smooth upsampling), so that it reads as it did through Qt.
class JpegRows final : public RowsPicture {
public:
    JpegRows(std::span<const std::uint8_t> fileBytes, PictureBuffers& buffers, Decompressor handle,
             int width, int height, bool grey)
        : bytes_(fileBytes),
          buffers_(buffers),
          handle_(std::move(handle)),
          width_(width),
          height_(height),
          grey_(grey) {}

    int Width() const override { return TJSCALED(width_, Factor()); }
    int Height() const override { return TJSCALED(height_, Factor()); }
    int Shrink() const override { return shrink_; }

    bool ShrinkBy(int factor) override {
        if (factor == 1) {
            shrink_ = 1;
            return true;
        }
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int k = 0; factors && k < count; ++k) {
            if (factors[k].num == 1 && factors[k].denom == factor) {
                shrink_ = factor;
                return true;
            }
        }
        return false;
    }

    void Decode(decoder::PixelSink& sink) override {
        const int width = Width();
        const int height = Height();
        const int channels = grey_ ? 1 : 3;
        const std::size_t pitch = static_cast<std::size_t>(width) * channels;
        std::uint8_t* rows =
            buffers_.Take(PictureBuffers::Slot::Rows, pitch * static_cast<std::size_t>(height))
                .data();
        // A warning (data that ends early, a damaged entropy-coded segment) still gives the
        // whole picture, its unreadable part filled in as libjpeg does, as Qt's reader gave it.
        // A progressive JPEG of hundreds of scans, each a pass over the whole picture, is refused
        // rather than let take minutes.
        if (tjDecompress2(handle_.get(), bytes_.data(), static_cast<unsigned long>(bytes_.size()),
                          rows, width, static_cast<int>(pitch), height,
                          grey_ ? TJPF_GRAY : TJPF_RGB, TJFLAG_LIMITSCANS) != 0 &&
            tjGetErrorCode(handle_.get()) != TJERR_WARNING) {
            throw PictureError("cannot load the picture: %1", {tjGetErrorStr2(handle_.get())});
        }
        const decoder::PixelFormat format =
            grey_ ? decoder::PixelFormat::Grey8 : decoder::PixelFormat::Rgb8;
        for (int y = 0; y < height; ++y)
            sink.Row(y, rows + pitch * static_cast<std::size_t>(y), format);
    }

private:
    tjscalingfactor Factor() const { return {1, shrink_}; }

    std::span<const std::uint8_t> bytes_;
    PictureBuffers& buffers_;
    Decompressor handle_;
    int width_;
    int height_;
    bool grey_;
    int shrink_ = 1;
};

}  // namespace

std::unique_ptr<RowsPicture> OpenJpegRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers) {
    if (!IsJpeg(fileBytes)) return nullptr;
    // libturbojpeg takes the file's length as an unsigned long and its sizes as ints.
    if (fileBytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    Decompressor handle(tjInitDecompress());
    if (!handle) return nullptr;
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    if (tjDecompressHeader3(handle.get(), fileBytes.data(),
                            static_cast<unsigned long>(fileBytes.size()), &width, &height,
                            &subsampling, &colourspace) != 0) {
        throw PictureError("cannot load the picture: %1", {tjGetErrorStr2(handle.get())});
    }
    // A file that ends, or reaches its end-of-image marker, before its frame header holds
    // tables alone; libturbojpeg gives it no size and no error.
    if (width < 1 || height < 1) {
        throw PictureError("cannot load the picture: %1",
                           {"the JPEG ends before its frame header"});
    }
    // CMYK and YCCK need the inverted-Adobe handling Qt gives them; left to Qt.
    if (colourspace == TJCS_CMYK || colourspace == TJCS_YCCK) return nullptr;
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(width, height);
    const bool grey = colourspace == TJCS_GRAY;
    if (admit) {
        const auto pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
        const std::uint64_t rows = pixels * (grey ? 1 : 3);
        // A progressive frame is held as 16-bit coefficients, every component at full size at
        // most, until its last scan is read.
        const std::uint64_t coefficients =
            IsProgressive(fileBytes) ? pixels * 2 * (grey ? 1 : 3) : 0;
        admit(PictureLoad{width, height, pixels, rows + coefficients, rows});
    }
    return std::make_unique<JpegRows>(fileBytes, buffers, std::move(handle), width, height, grey);
}

}  // namespace velmira::picture

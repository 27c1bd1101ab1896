#include "picture/PngWriter.h"

#include <spng.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "picture/PictureError.h"

namespace velmira::picture {

std::vector<std::uint8_t> EncodePng(int width, int height, const PngLayout& layout,
                                    std::span<const std::uint8_t> rows) {
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                  &spng_ctx_free);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = static_cast<std::uint8_t>(layout.BitDepth);
    ihdr.color_type = layout.Channels == PngLayout::Colour::Rgb ? SPNG_COLOR_TYPE_TRUECOLOR
                                                                : SPNG_COLOR_TYPE_GRAYSCALE;
    ihdr.interlace_method = layout.Interlaced ? SPNG_INTERLACE_ADAM7 : SPNG_INTERLACE_NONE;
    int rc = ctx ? 0 : SPNG_EMEM;
    if (rc == 0) rc = spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    if (rc == 0) rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0) {
        rc = spng_encode_image(ctx.get(), rows.data(), rows.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
    }
    std::size_t size = 0;
    // The encoded buffer is the caller's once taken, allocated with malloc.
    const std::unique_ptr<void, decltype(&std::free)> png(
        rc == 0 ? spng_get_png_buffer(ctx.get(), &size, &rc) : nullptr, &std::free);
    if (rc != 0 || !png) {
        throw PictureError("cannot encode the PNG: %1", {spng_strerror(rc)});
    }
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return {bytes, bytes + size};
}

std::vector<std::uint8_t> EncodePngRgb(int width, int height, std::span<const std::uint8_t> rgb) {
    return EncodePng(width, height, PngLayout{}, rgb);
}

}  // namespace velmira::picture

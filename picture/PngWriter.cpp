#include "picture/PngWriter.h"

#include <spng.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "picture/PictureError.h"

namespace velmira::picture {

void WritePngRgb(const std::string& path, int width, int height,
                 std::span<const std::uint8_t> rgb) {
    const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "wb"),
                                                                  &std::fclose);
    if (!file) {
        throw PictureError("cannot write " + path + ": " + std::strerror(errno));
    }
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                  &spng_ctx_free);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(width);
    ihdr.height = static_cast<std::uint32_t>(height);
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
    int rc = ctx ? 0 : SPNG_EMEM;
    if (rc == 0) rc = spng_set_png_file(ctx.get(), file.get());
    if (rc == 0) rc = spng_set_ihdr(ctx.get(), &ihdr);
    if (rc == 0) {
        rc = spng_encode_image(ctx.get(), rgb.data(), rgb.size(), SPNG_FMT_PNG,
                               SPNG_ENCODE_FINALIZE);
    }
    if (rc != 0) throw PictureError("cannot write " + path + ": " + spng_strerror(rc));
    if (std::fflush(file.get()) != 0) {
        throw PictureError("cannot write " + path + ": " + std::strerror(errno));
    }
}

}  // namespace velmira::picture

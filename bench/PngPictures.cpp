// velmira_bench_pngs DIR [COUNT]: writes COUNT (default 1000) PNG pictures of QR Code symbols
// made by libqrencode into DIR, for the command-line throughput run, and DIR/texts.tsv with
// each file's text. Picture i has version 1, 10, 25 or 40 (i mod 4), 1, 4 or 10 pixels per
// module (i div 4 mod 3), a quiet zone of 4 modules, and is stored as 1-bit grey, 8-bit grey
// or 8-bit RGB (i div 12 mod 3), the forms in which encoders and screenshots come. Each symbol
// is nearly full of data and holds a text of its own.

#include <spng.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::bench {

namespace {

constexpr int kVersions[] = {1, 10, 25, 40};
constexpr int kModuleSizes[] = {1, 4, 10};

enum class PngForm { Grey1, Grey8, Rgb8 };

// The symbol's pixels, one byte each, 0 dark and 255 light, row by row from the top.
std::vector<std::uint8_t> Draw(const testing::Symbol& s, int moduleSize, int& side) {
    side = (s.Width + 2 * kQuietZone) * moduleSize;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(side) * side, 255);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int mx = x / moduleSize - kQuietZone;
            const int my = y / moduleSize - kQuietZone;
            if (mx >= 0 && my >= 0 && mx < s.Width && my < s.Width && s.IsDark(mx, my)) {
                grey[static_cast<std::size_t>(y) * side + x] = 0;
            }
        }
    }
    return grey;
}

// The image data in the PNG's own layout, rows packed as the form has them.
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& grey, int side, PngForm form) {
    const auto n = static_cast<std::size_t>(side);
    switch (form) {
        case PngForm::Grey8:
            return grey;
        case PngForm::Rgb8: {
            std::vector<std::uint8_t> rgb(grey.size() * 3);
            for (std::size_t k = 0; k < grey.size(); ++k)
                rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = grey[k];
            return rgb;
        }
        case PngForm::Grey1: {
            const std::size_t stride = (n + 7) / 8;
            std::vector<std::uint8_t> bits(stride * n, 0);
            for (std::size_t y = 0; y < n; ++y) {
                for (std::size_t x = 0; x < n; ++x) {
                    if (grey[y * n + x] != 0) {
                        bits[y * stride + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
                    }
                }
            }
            return bits;
        }
    }
    return {};
}

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& grey, int side, PngForm form) {
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(SPNG_CTX_ENCODER),
                                                                  &spng_ctx_free);
    spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{};
    ihdr.width = static_cast<std::uint32_t>(side);
    ihdr.height = static_cast<std::uint32_t>(side);
    ihdr.bit_depth = form == PngForm::Grey1 ? 1 : 8;
    ihdr.color_type = form == PngForm::Rgb8 ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_GRAYSCALE;
    spng_set_ihdr(ctx.get(), &ihdr);
    const std::vector<std::uint8_t> data = Pack(grey, side, form);
    if (const int rc = spng_encode_image(ctx.get(), data.data(), data.size(), SPNG_FMT_PNG,
                                         SPNG_ENCODE_FINALIZE)) {
        throw std::runtime_error(std::string("libspng: ") + spng_strerror(rc));
    }
    std::size_t size = 0;
    int error = 0;
    const std::unique_ptr<void, decltype(&std::free)> png(
        spng_get_png_buffer(ctx.get(), &size, &error), &std::free);
    if (!png) throw std::runtime_error(std::string("libspng: ") + spng_strerror(error));
    const auto* bytes = static_cast<const std::uint8_t*>(png.get());
    return {bytes, bytes + size};
}

// A text of its own for picture `index`, as long as still fits `version`.
std::optional<testing::Symbol> NumberedSymbol(int index, int version, std::size_t length,
                                              std::string& text) {
    const std::string unit = "Picture " + std::to_string(index) + " of the throughput run. ";
    for (std::size_t n = length; n > 0; --n) {
        text.clear();
        while (text.size() < n)
            text += unit;
        text.resize(n);
        if (auto s = testing::EncodeString(text, version, kLevel)) return s;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    namespace fs = std::filesystem;
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: velmira_bench_pngs DIR [COUNT]\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const int count = argc == 3 ? std::atoi(argv[2]) : 1000;
    fs::create_directories(dir);
    std::map<int, std::size_t> lengths;
    for (const int v : kVersions)
        lengths[v] = FillingText("Picture 0 of the throughput run. ", v, kLevel).size();

    std::ofstream texts(dir / "texts.tsv");
    for (int i = 0; i < count; ++i) {
        const int version = kVersions[i % 4];
        const int moduleSize = kModuleSizes[i / 4 % 3];
        const auto form = static_cast<PngForm>(i / 12 % 3);
        std::string text;
        const auto symbol = NumberedSymbol(i, version, lengths[version], text);
        if (!symbol) {
            std::cerr << "velmira_bench_pngs: no symbol for picture " << i << "\n";
            return 1;
        }
        int side = 0;
        const auto grey = Draw(*symbol, moduleSize, side);
        const auto png = EncodePng(grey, side, form);
        char name[32];
        std::snprintf(name, sizeof name, "%04d.png", i);
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        texts << name << '\t' << text << '\n';
        if (!out) {
            std::cerr << "velmira_bench_pngs: cannot write " << (dir / name).string() << "\n";
            return 1;
        }
    }
    return 0;
}

// velmira_bench_loading DIR: what loading a PNG picture costs beside decoding it, on the
// pictures of velmira_bench_pngs, to tell whether loading dominates the command-line reader
// and what a lossless road of our own would save. For one picture of each version, module
// size and PNG form (the first 36, one cycle of the set) it times, file bytes in memory:
//   qt-load  Qt's LoadPicture alone
//   qt       the command-line reader's road: LoadPicture, then EncodeBmp24
//   spng     libspng's decoder in the PNG's own pixel layout, laid out by hand as the same
//            24-bit BMP (grey and RGB of 8 bits or fewer; other forms through RGBA and a
//            composite on white, as EncodeBmp24 does)
//   decode   AnalyzeBitmap on that BMP
// and prints each road's share of the work and the pictures per second that the cycle
// projects for one core, process start and file reading left out. First it checks, over every
// picture in DIR, that the two roads give the same BMP byte for byte.

#include <benchmark/benchmark.h>

#include <spng.h>
#include "bench/TimeReporter.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/PictureBitmap.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"

namespace velmira::bench {

namespace {

namespace fs = std::filesystem;

struct PngFile {
    std::string Name;
    std::vector<std::uint8_t> Bytes;
};

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutLe32(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value) {
    for (int k = 0; k < 4; ++k)
        bytes[offset + static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(value >> (8 * k));
}

// The 54-byte headers of EncodeBmp24 for a picture of `width` × `height`, with room for the
// rows behind them.
std::vector<std::uint8_t> EmptyBmp(std::size_t width, std::size_t height, std::size_t stride) {
    std::vector<std::uint8_t> bmp(54 + stride * height, 0);
    bmp[0] = 'B';
    bmp[1] = 'M';
    PutLe32(bmp, 2, static_cast<std::uint32_t>(bmp.size()));
    PutLe32(bmp, 10, 54);
    PutLe32(bmp, 14, 40);
    PutLe32(bmp, 18, static_cast<std::uint32_t>(width));
    PutLe32(bmp, 22, static_cast<std::uint32_t>(height));
    bmp[26] = 1;
    bmp[28] = 24;
    PutLe32(bmp, 34, static_cast<std::uint32_t>(stride * height));
    PutLe32(bmp, 38, 2835);
    PutLe32(bmp, 42, 2835);
    return bmp;
}

// One decoded row of a grey PNG of `depth` bits (1, 2, 4 or 8) as B G R, each sample scaled
// to 8 bits as the PNG format scales it (a depth below 8 replicates its bits).
void GreyRowToBgr(const std::uint8_t* from, std::size_t width, int depth, std::uint8_t* to) {
    const unsigned top = (1u << depth) - 1;
    for (std::size_t x = 0; x < width; ++x) {
        std::uint8_t v = from[x];
        if (depth < 8) {
            const std::size_t perByte = 8 / static_cast<std::size_t>(depth);
            const int shift = 8 - depth * static_cast<int>(x % perByte + 1);
            v = static_cast<std::uint8_t>(((from[x / perByte] >> shift) & top) * (255 / top));
        }
        to[3 * x] = to[3 * x + 1] = to[3 * x + 2] = v;
    }
}

void RgbRowToBgr(const std::uint8_t* from, std::size_t width, std::uint8_t* to) {
    for (std::size_t x = 0; x < width; ++x) {
        to[3 * x] = from[3 * x + 2];
        to[3 * x + 1] = from[3 * x + 1];
        to[3 * x + 2] = from[3 * x];
    }
}

// Straight RGBA laid over white, rounded to nearest, as EncodeBmp24 composites.
void RgbaRowToBgr(const std::uint8_t* from, std::size_t width, std::uint8_t* to) {
    for (std::size_t x = 0; x < width; ++x) {
        const unsigned a = from[4 * x + 3];
        for (int c = 0; c < 3; ++c) {
            to[3 * x + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(
                (from[4 * x + 2 - static_cast<std::size_t>(c)] * a + 255 * (255 - a) + 127) / 255);
        }
    }
}

// The PNG through libspng, row by row, laid out as EncodeBmp24 lays out a picture: 54-byte
// headers, rows bottom-up, B G R, rows padded to 4 bytes. Grey of 8 bits or fewer and 8-bit
// RGB are taken in the PNG's own layout; every other form as RGBA, composited on white.
std::vector<std::uint8_t> SpngBmp(const std::vector<std::uint8_t>& png) {
    const std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), &spng_ctx_free);
    spng_set_png_buffer(ctx.get(), png.data(), png.size());
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0) throw std::runtime_error("libspng: no header");
    spng_trns trns{};
    const bool transparency = spng_get_trns(ctx.get(), &trns) == 0;
    const bool grey =
        ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE && ihdr.bit_depth <= 8 && !transparency;
    const bool rgb =
        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8 && !transparency;
    const int format = grey || rgb ? SPNG_FMT_PNG : SPNG_FMT_RGBA8;
    std::size_t size = 0;
    spng_decoded_image_size(ctx.get(), format, &size);
    const std::size_t width = ihdr.width;
    const std::size_t height = ihdr.height;
    const std::size_t stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> bmp = EmptyBmp(width, height, stride);
    const auto fail = [](int rc) {
        throw std::runtime_error(std::string("libspng: ") + spng_strerror(rc));
    };
    if (const int rc =
            spng_decode_image(ctx.get(), nullptr, 0, format,
                              SPNG_DECODE_PROGRESSIVE | (grey || rgb ? 0 : SPNG_DECODE_TRNS))) {
        fail(rc);
    }
    std::vector<std::uint8_t> row(size / height);
    for (;;) {
        spng_row_info info{};
        if (const int rc = spng_get_row_info(ctx.get(), &info)) {
            if (rc == SPNG_EOI) break;
            fail(rc);
        }
        const int rc = spng_decode_row(ctx.get(), row.data(), row.size());
        if (rc != 0 && rc != SPNG_EOI) fail(rc);
        std::uint8_t* to = bmp.data() + 54 + (height - 1 - info.row_num) * stride;
        if (grey) {
            GreyRowToBgr(row.data(), width, ihdr.bit_depth, to);
        } else if (rgb) {
            RgbRowToBgr(row.data(), width, to);
        } else {
            RgbaRowToBgr(row.data(), width, to);
        }
        if (rc == SPNG_EOI) break;
    }
    return bmp;
}

std::vector<std::uint8_t> QtBmp(const std::vector<std::uint8_t>& png) {
    return EncodeBmp24(LoadPicture(png));
}

class NoWindow : public MessageBoxPort {
public:
    void ShowWarning(const std::string&, const std::string&) override {}
};

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::cerr << "usage: velmira_bench_loading [benchmark flags] DIR\n";
        return 2;
    }
    std::vector<fs::path> paths;
    for (const auto& entry : fs::directory_iterator(argv[1])) {
        if (entry.path().extension() == ".png") paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());

    std::size_t same = 0;
    for (const fs::path& path : paths) {
        const auto png = ReadBytes(path);
        if (QtBmp(png) == SpngBmp(png)) {
            ++same;
        } else {
            std::cout << "velmira_bench_loading: " << path.filename().string()
                      << ": libspng's BMP differs from Qt's\n";
        }
    }
    std::cout << "Qt and libspng give the same BMP for " << same << " of " << paths.size()
              << " pictures\n";

    // One picture of each version, module size and PNG form: the first 36 of the run.
    std::vector<PngFile> files;
    for (std::size_t i = 0; i < paths.size() && i < 36; ++i)
        files.push_back({paths[i].stem().string(), ReadBytes(paths[i])});
    NoWindow port;
    velmira::ModuleAnalyzeImage decoder(port);
    std::vector<std::vector<std::uint8_t>> bmps;
    for (const PngFile& f : files)
        bmps.push_back(QtBmp(f.Bytes));
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PngFile& f = files[i];
        const auto& bmp = bmps[i];
        benchmark::RegisterBenchmark(("qt-load/" + f.Name).c_str(), [&f](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(velmira::LoadPicture(f.Bytes));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("qt/" + f.Name).c_str(), [&f](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(QtBmp(f.Bytes));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("spng/" + f.Name).c_str(), [&f](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(SpngBmp(f.Bytes));
        })->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("decode/" + f.Name).c_str(), [&decoder,
                                                                    &bmp](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(decoder.AnalyzeBitmap(bmp));
        })->Unit(benchmark::kMicrosecond);
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto& m = reporter.Micros;
    const auto at = [&](const std::string& key) {
        const auto it = m.find(key);
        return it == m.end() ? 0.0 : it->second;
    };
    double loadSum = 0;
    double qtSum = 0;
    double spngSum = 0;
    double decodeSum = 0;
    std::printf(
        "\nMicroseconds per picture, file bytes in memory; share: loading's part of "
        "loading and decoding\n");
    std::printf("%-8s %10s %10s %10s %10s %10s %10s\n", "picture", "qt-load", "qt", "spng",
                "decode", "qt share", "spng share");
    const auto line = [](const char* name, double load, double qt, double spng, double decode) {
        std::printf("%-8s %10.1f %10.1f %10.1f %10.1f %9.0f%% %9.0f%%\n", name, load, qt, spng,
                    decode, 100 * qt / (qt + decode), 100 * spng / (spng + decode));
    };
    for (const PngFile& f : files) {
        const double load = at("qt-load/" + f.Name);
        const double qt = at("qt/" + f.Name);
        const double spng = at("spng/" + f.Name);
        const double decode = at("decode/" + f.Name);
        if (qt == 0 || spng == 0 || decode == 0) continue;
        loadSum += load;
        qtSum += qt;
        spngSum += spng;
        decodeSum += decode;
        line(f.Name.c_str(), load, qt, spng, decode);
    }
    if (decodeSum > 0) {
        line("all", loadSum, qtSum, spngSum, decodeSum);
        const double count = static_cast<double>(files.size());
        std::printf(
            "Projected for one core, process and file reading left out: %.0f pictures/s "
            "through Qt, %.0f through libspng\n",
            count / ((qtSum + decodeSum) * 1e-6), count / ((spngSum + decodeSum) * 1e-6));
    }
    benchmark::Shutdown();
    return 0;
}

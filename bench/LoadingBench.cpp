// velmira_bench_loading DIR: what loading a PNG picture costs beside decoding it, on the
// pictures of velmira_bench_pngs, to tell whether loading dominates the command-line reader
// and what a lossless road of our own would save. For one picture of each version, module
// size and PNG form (the first 36, one cycle of the set) it times, file bytes in memory:
//   qt-load  Qt's LoadPicture alone
//   qt       the command-line reader's road: LoadPicture, then EncodeBmp24
//   spng     the picture library's libspng road to the same 24-bit BMP (PngToBmp24)
//   decode   AnalyzeBitmap on that BMP
// and prints each road's share of the work and the pictures per second that the cycle
// projects for one core, process start and file reading left out. First it checks, over every
// picture in DIR, that the two roads give the same BMP byte for byte.

#include <benchmark/benchmark.h>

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

#include "bench/BenchMain.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/PngPicture.h"
#include "picture/QtPicture.h"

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

// The library's libspng road; every PNG of the run takes it.
std::vector<std::uint8_t> SpngBmp(const std::vector<std::uint8_t>& png) {
    auto bmp = picture::PngToBmp24(png);
    if (!bmp) throw std::runtime_error("the PNG road did not take a picture of the run");
    return std::move(*bmp);
}

std::vector<std::uint8_t> QtBmp(const std::vector<std::uint8_t>& png) {
    return picture::EncodeBmp24(picture::LoadPicture(png));
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    std::vector<PngFile> files;
    std::vector<std::vector<std::uint8_t>> bmps;
    velmira::decoder::QuietMessageBox port;
    velmira::decoder::ModuleAnalyzeImage decoder(port);
    const auto registerRows = [&](const std::vector<std::string>& operands) {
        std::vector<fs::path> paths;
        for (const auto& entry : fs::directory_iterator(operands[0])) {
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
        for (std::size_t i = 0; i < paths.size() && i < 36; ++i)
            files.push_back({paths[i].stem().string(), ReadBytes(paths[i])});
        for (const PngFile& f : files)
            bmps.push_back(QtBmp(f.Bytes));
        for (std::size_t i = 0; i < files.size(); ++i) {
            const PngFile& f = files[i];
            const auto& bmp = bmps[i];
            benchmark::RegisterBenchmark(("qt-load/" + f.Name).c_str(), [&f](benchmark::State&
                                                                                 state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(velmira::picture::LoadPicture(f.Bytes));
            })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("qt/" + f.Name).c_str(), [&f](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(QtBmp(f.Bytes));
            })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(("spng/" + f.Name).c_str(), [&f](benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(SpngBmp(f.Bytes));
            })->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark(
                ("decode/" + f.Name).c_str(),
                [&decoder, &bmp](benchmark::State& state) {
                    for (auto _ : state)
                        benchmark::DoNotOptimize(decoder.AnalyzeBitmap(bmp));
                })
                ->Unit(benchmark::kMicrosecond);
        }
    };
    const auto report = [&](const std::map<std::string, double>& m) {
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
    };
    return RunBench(argc, argv, 1, "velmira_bench_loading [benchmark flags] DIR", registerRows,
                    report);
}

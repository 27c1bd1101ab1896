// velmira_bench: the decoder on clean, computer-made symbols, side by side with the floor of
// reading the same file and with the general-purpose readers on the same pixels. After the
// Google Benchmark runs it prints one line per picture with every row's time and the ratios
// velmira / floor, zxing / velmira and zbar / velmira. Google Benchmark's own flags apply
// (--benchmark_filter=v40-m4, --benchmark_repetitions=5, which then reports medians, ...).
//
// Rows, each benchmark named ROW/PICTURE:
//   velmira      AnalyzeImage on the BMP file, by one long-lived decoder
//   velmira-mem  AnalyzeBitmap on the same BMP bytes in memory
//   velmira-scaled  AnalyzeImage on the BMP file with the scaled sampler
//   velmira-full AnalyzeImage under ReadOptions::Full(): the exact locator's intact read kept,
//                which must cost what the velmira row costs
//   floor        reading the file and thresholding its blue bytes into a 16-bit mask
//   zxing        zxing-cpp's ReadBarcode on the grey pixels, QR Code only, default hints
//   zxing-pure   the same with isPure
//   zbar         zbar's image scanner on the grey pixels, QR Code only

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPictures.h"
#include "bench/Peers.h"
#include "bench/PictureFloor.h"
#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"

namespace velmira::bench {

using namespace velmira::decoder;

namespace {

// Whether each row read the picture's text before it was timed; a row that did not is still
// timed, and its time is flagged in the table.
std::map<std::string, bool> readsText;

std::string Key(const std::string& row, const std::string& picture) {
    return row + "/" + picture;
}

bool Decodes(ModuleAnalyzeImage& decoder, const BenchPicture& p, bool fromFile) {
    try {
        const int result = fromFile ? decoder.AnalyzeImage(p.Path) : decoder.AnalyzeBitmap(p.Bmp);
        return result == 1 && decoder.DecodedText() == p.Text;
    } catch (const DecodeError& error) {
        std::cerr << "velmira_bench: " << p.Name << ": " << error.what() << "\n";
        return false;
    }
}

// The floor must do the decoder's first stage and no less: the same mask.
bool FloorMatches(ModuleAnalyzeImage& decoder, PictureFloor& floor, const BenchPicture& p) {
    floor.Read(p.Path);
    if (!Decodes(decoder, p, true)) return false;
    const auto& mask = decoder.Context().PixelMask;
    if (mask.Width() != floor.Width() || mask.Height() != floor.Height()) return false;
    for (int y = 0; y < floor.Height(); ++y) {
        const auto row = mask.Row(y);
        const auto mine = floor.Mask().subspan(static_cast<std::size_t>(y) * floor.Width(),
                                               static_cast<std::size_t>(floor.Width()));
        if (!std::equal(row.begin(), row.end(), mine.begin())) return false;
    }
    return true;
}

// One decoder and one floor for each picture, so that each keeps buffers of its own picture's
// size: a buffer left larger by a bigger picture is partly cold, and a memory manager that
// pages out cold memory makes its reads slower.
struct PictureRig {
    explicit PictureRig(const BenchPicture& p) : Picture(p) {}
    const BenchPicture& Picture;
    QuietMessageBox Port;
    ModuleAnalyzeImage Decoder{Port};
    ModuleAnalyzeImage ScaledDecoder{Port};
    ModuleAnalyzeImage FullDecoder{Port, ReadOptions::Full()};
    PictureFloor Floor;
};

void RegisterRows(std::vector<std::unique_ptr<PictureRig>>& rigs,
                  const std::vector<PeerReader>& peers) {
    for (const auto& rig : rigs) {
        const BenchPicture& p = rig->Picture;
        ModuleAnalyzeImage& decoder = rig->Decoder;
        PictureFloor& floor = rig->Floor;
        readsText[Key("velmira", p.Name)] = Decodes(decoder, p, true);
        benchmark::RegisterBenchmark(Key("velmira", p.Name).c_str(), [&decoder,
                                                                      &p](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(decoder.AnalyzeImage(p.Path));
        })->Unit(benchmark::kMicrosecond);
        readsText[Key("velmira-mem", p.Name)] = Decodes(decoder, p, false);
        benchmark::RegisterBenchmark(Key("velmira-mem", p.Name).c_str(),
                                     [&decoder, &p](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(decoder.AnalyzeBitmap(p.Bmp));
                                     })
            ->Unit(benchmark::kMicrosecond);
        ModuleAnalyzeImage& scaled = rig->ScaledDecoder;
        scaled.SetSampling(ModuleAnalyzeImage::Sampling::Scaled);
        readsText[Key("velmira-scaled", p.Name)] = Decodes(scaled, p, true);
        benchmark::RegisterBenchmark(Key("velmira-scaled", p.Name).c_str(),
                                     [&scaled, &p](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(scaled.AnalyzeImage(p.Path));
                                     })
            ->Unit(benchmark::kMicrosecond);
        ModuleAnalyzeImage& full = rig->FullDecoder;
        readsText[Key("velmira-full", p.Name)] = Decodes(full, p, true);
        benchmark::RegisterBenchmark(Key("velmira-full", p.Name).c_str(),
                                     [&full, &p](benchmark::State& state) {
                                         for (auto _ : state)
                                             benchmark::DoNotOptimize(full.AnalyzeImage(p.Path));
                                     })
            ->Unit(benchmark::kMicrosecond);
        readsText[Key("floor", p.Name)] = FloorMatches(decoder, floor, p);
        benchmark::RegisterBenchmark(Key("floor", p.Name).c_str(), [&floor,
                                                                    &p](benchmark::State& state) {
            for (auto _ : state) {
                floor.Read(p.Path);
                benchmark::DoNotOptimize(floor.Mask().data());
                benchmark::ClobberMemory();
            }
        })->Unit(benchmark::kMicrosecond);
        for (const PeerReader& peer : peers) {
            readsText[Key(peer.Name, p.Name)] = peer.Read(p.Grey) == p.Text;
            benchmark::RegisterBenchmark(Key(peer.Name, p.Name).c_str(),
                                         [&peer, &p](benchmark::State& state) {
                                             for (auto _ : state)
                                                 benchmark::DoNotOptimize(peer.Read(p.Grey));
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

std::string Cell(const std::map<std::string, double>& micros, const std::string& key) {
    const auto it = micros.find(key);
    if (it == micros.end()) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%s", it->second, readsText[key] ? "" : "!");
    return text;
}

std::string Ratio(const std::map<std::string, double>& micros, const std::string& top,
                  const std::string& bottom) {
    return RatioCell(micros, top, bottom, [](const std::string& row) { return readsText[row]; });
}

void PrintTable(const std::vector<BenchPicture>& pictures, const std::vector<PeerReader>& peers,
                const std::map<std::string, double>& micros) {
    std::vector<std::string> rows = {"velmira", "floor", "velmira-mem", "velmira-scaled",
                                     "velmira-full"};
    for (const PeerReader& peer : peers)
        rows.push_back(peer.Name);

    std::printf(
        "\nReal time per picture in microseconds (quiet zone %d, level %c, symbols full "
        "of data)\n",
        kQuietZone, kLevel);
    std::printf("%-8s %6s", "picture", "pixels");
    for (const std::string& row : rows)
        std::printf(" %11s", row.c_str());
    std::printf(" %14s %14s %13s %14s\n", "velmira/floor", "zxing/velmira", "zbar/velmira",
                "scaled/velmira");
    for (const BenchPicture& p : pictures) {
        if (!micros.count(Key("velmira", p.Name)) && !micros.count(Key("floor", p.Name))) continue;
        std::printf("%-8s %6d", p.Name.c_str(), p.Grey.Width);
        for (const std::string& row : rows)
            std::printf(" %11s", Cell(micros, Key(row, p.Name)).c_str());
        std::printf(" %14s %14s %13s %14s\n",
                    Ratio(micros, Key("velmira", p.Name), Key("floor", p.Name)).c_str(),
                    Ratio(micros, Key("zxing", p.Name), Key("velmira", p.Name)).c_str(),
                    Ratio(micros, Key("zbar", p.Name), Key("velmira", p.Name)).c_str(),
                    Ratio(micros, Key("velmira-scaled", p.Name), Key("velmira", p.Name)).c_str());
    }
    std::printf(
        "pixels: picture side. !: the row did not read the symbol's text (or the floor's "
        "mask differs from the decoder's), so its time is not that of a read.\n");
    for (const std::string& line : MissingPeers())
        std::printf("%s\n", line.c_str());
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    std::vector<std::unique_ptr<PictureRig>> rigs;
    const std::vector<PeerReader> peers = PeerReaders();
    return RunOverBenchPictures(
        argc, argv,
        [&](const std::vector<BenchPicture>& pictures) {
            for (const BenchPicture& p : pictures)
                rigs.push_back(std::make_unique<PictureRig>(p));
            for (const std::string& line : MissingPeers())
                std::cerr << "velmira_bench: " << line << "\n";
            RegisterRows(rigs, peers);
        },
        [&](const std::vector<BenchPicture>& pictures,
            const std::map<std::string, double>& micros) { PrintTable(pictures, peers, micros); });
}

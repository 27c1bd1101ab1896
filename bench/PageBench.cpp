// velmira_bench_pages: the decoder on pictures that hold their symbols among text and boxes,
// and on phone-like photographs of 12 and 48 megapixels (one symbol under perspective),
// side by side with zxing-cpp's ReadBarcodes on the same pixels. After the Google Benchmark
// runs it prints one line per picture with every row's time and the ratio zxing / velmira,
// then the anywhere locator's stages. Google Benchmark's own flags apply.
//
// Rows, each benchmark named ROW/PICTURE:
//   velmira           AnalyzeBitmap on the BMP bytes in memory, ReadOptions::Full() (auto)
//   velmira-exact     the same with the exact locator alone: what auto tries first
//   velmira-anywhere  the same with the anywhere locator alone
//   zxing             zxing-cpp's ReadBarcodes on the grey pixels, QR Code only, default hints
// Each row's counter "read" is 1 when it read every symbol's text and no other, 0 when not:
// a miss is timed and reported, never fatal.
// And the anywhere locator's stages, each timed alone on a context prepared once:
//   ReadBitmapBytes, LocateSymbol, ReadLuminance, LocalThreshold, FindFinderPatterns,
//   GroupFinders, ChooseModuleCount (over every candidate).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/PagePictures.h"
#include "bench/Peers.h"
#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/CandidateGrid.h"
#include "decoder/locate/FinderPatterns.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/SymbolCandidates.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::bench {

using namespace velmira::decoder;

namespace {

// Whether each row read every symbol's text, and nothing else, before it was timed.
std::map<std::string, bool> readsAll;

std::string Key(const std::string& row, const std::string& picture) {
    return row + "/" + picture;
}

bool SameTexts(std::vector<std::string> found, std::vector<std::string> wanted) {
    std::sort(found.begin(), found.end());
    std::sort(wanted.begin(), wanted.end());
    return found == wanted;
}

std::int16_t Analyze(ModuleAnalyzeImage& decoder, const PagePicture& p) {
    try {
        return decoder.AnalyzeBitmap(p.Bmp);
    } catch (const DecodeError&) {
        return 0;  // a row that does not read is still timed, and flagged
    }
}

bool ReadsAll(ModuleAnalyzeImage& decoder, const PagePicture& p) {
    Analyze(decoder, p);
    std::vector<std::string> found;
    for (const SymbolRead& r : decoder.Reading().Reads)
        found.push_back(r.DecodedText);
    return SameTexts(found, p.Texts);
}

ReadOptions Locating(ReadOptions::Locate locate) {
    ReadOptions options = ReadOptions::Full();
    options.Locator = locate;
    return options;
}

// One picture's decoders and the contexts its stages run over; each keeps buffers of its own
// picture's size.
struct PageRig {
    explicit PageRig(const PagePicture& p) : Picture(p) {}
    const PagePicture& Picture;
    QuietMessageBox Port;
    ModuleAnalyzeImage Auto{Port, ReadOptions::Full()};
    ModuleAnalyzeImage Exact{Port, Locating(ReadOptions::Locate::Exact)};
    ModuleAnalyzeImage Anywhere{Port, Locating(ReadOptions::Locate::Anywhere)};
    DecodeContext Stages;
    LuminanceGrid Luminance;
    std::optional<LocalThreshold> Threshold;
    std::vector<FinderPattern> Finders;
    std::vector<SymbolCandidate> Candidates;
    Grid2D<std::int16_t> Grid;
};

struct Stage {
    const char* Name;
    std::function<void(PageRig&)> Run;
};

const std::vector<Stage>& Stages() {
    static const std::vector<Stage> stages = {
        {"ReadBitmapBytes", [](PageRig& r) { ReadBitmapBytes(r.Stages, r.Picture.Bmp); }},
        {"LocateSymbol",
         [](PageRig& r) {
             try {
                 benchmark::DoNotOptimize(LocateSymbol(r.Stages));
             } catch (const DecodeError&) {
             }
         }},
        {"ReadLuminance", [](PageRig& r) { ReadLuminance(r.Stages, r.Picture.Bmp, r.Luminance); }},
        {"LocalThreshold", [](PageRig& r) { r.Threshold.emplace(r.Luminance); }},
        {"FindFinderPatterns",
         [](PageRig& r) { r.Finders = FindFinderPatterns(r.Luminance, *r.Threshold); }},
        {"GroupFinders", [](PageRig& r) { r.Candidates = GroupFinders(r.Finders, r.Luminance); }},
        {"ChooseModuleCount",
         [](PageRig& r) {
             for (const SymbolCandidate& c : r.Candidates)
                 benchmark::DoNotOptimize(ChooseModuleCount(r.Luminance, c, r.Grid));
         }},
    };
    return stages;
}

void RegisterRows(std::vector<std::unique_ptr<PageRig>>& rigs) {
    for (const auto& rig : rigs) {
        const PagePicture& p = rig->Picture;
        const auto row = [&](const std::string& name, ModuleAnalyzeImage& decoder) {
            const bool read = readsAll[Key(name, p.Name)] = ReadsAll(decoder, p);
            benchmark::RegisterBenchmark(Key(name, p.Name).c_str(), [&decoder, &p, read](
                                                                        benchmark::State& state) {
                for (auto _ : state)
                    benchmark::DoNotOptimize(Analyze(decoder, p));
                state.counters["read"] = read;
            })->Unit(benchmark::kMicrosecond);
        };
        row("velmira", rig->Auto);
        row("velmira-exact", rig->Exact);
        row("velmira-anywhere", rig->Anywhere);
#if VELMIRA_BENCH_ZXING
        const bool zxingRead = readsAll[Key("zxing", p.Name)] =
            SameTexts(ZxingReadAll(p.Grey), p.Texts);
        benchmark::RegisterBenchmark(Key("zxing", p.Name).c_str(), [&p, zxingRead](
                                                                       benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(ZxingReadAll(p.Grey));
            state.counters["read"] = zxingRead;
        })->Unit(benchmark::kMicrosecond);
#endif
        // Every stage once, in order, so that each finds what the ones before it leave.
        PageRig& r = *rig;
        for (const Stage& stage : Stages()) {
            stage.Run(r);
            benchmark::RegisterBenchmark(Key(stage.Name, p.Name).c_str(),
                                         [&r, &stage](benchmark::State& state) {
                                             for (auto _ : state)
                                                 stage.Run(r);
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

std::string Cell(const std::map<std::string, double>& micros, const std::string& key) {
    const auto it = micros.find(key);
    if (it == micros.end()) return "-";
    char text[32];
    const auto read = readsAll.find(key);
    std::snprintf(text, sizeof text, "%.1f%s", it->second,
                  read == readsAll.end() || read->second ? "" : "!");
    return text;
}

std::string Ratio(const std::map<std::string, double>& micros, const std::string& top,
                  const std::string& bottom) {
    return RatioCell(micros, top, bottom, [](const std::string& row) { return readsAll[row]; });
}

void PrintTable(const std::vector<PagePicture>& pages,
                const std::map<std::string, double>& micros) {
    const std::vector<std::string> rows = {"velmira", "velmira-exact", "velmira-anywhere", "zxing"};
    std::printf("\nReal time per picture in microseconds (velmira: ReadOptions::Full(), auto)\n");
    std::printf("%-11s %11s %8s", "picture", "pixels", "symbols");
    for (const std::string& row : rows)
        std::printf(" %16s", row.c_str());
    std::printf(" %14s\n", "zxing/velmira");
    for (const PagePicture& p : pages) {
        const std::string size = std::to_string(p.Grey.Width) + "x" + std::to_string(p.Grey.Height);
        std::printf("%-11s %11s %8zu", p.Name.c_str(), size.c_str(), p.Texts.size());
        for (const std::string& row : rows)
            std::printf(" %16s", Cell(micros, Key(row, p.Name)).c_str());
        std::printf(" %14s\n", Ratio(micros, Key("zxing", p.Name), Key("velmira", p.Name)).c_str());
    }
    std::printf(
        "!: the row did not read every symbol's text (or read one more), so its time is not "
        "that of a read.\n");
#if !VELMIRA_BENCH_ZXING
    std::printf("zxing-cpp: not built in (install libzxing-dev and reconfigure)\n");
#endif
    std::printf("\nMicroseconds per stage (LocateSymbol: the exact locator on the whole page)\n");
    std::printf("%-20s", "stage");
    for (const PagePicture& p : pages)
        std::printf(" %11s", p.Name.c_str());
    std::printf("\n");
    for (const Stage& stage : Stages()) {
        std::printf("%-20s", stage.Name);
        for (const PagePicture& p : pages)
            std::printf(" %11s", Cell(micros, Key(stage.Name, p.Name)).c_str());
        std::printf("\n");
    }
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    std::vector<PagePicture> pages;
    std::vector<std::unique_ptr<PageRig>> rigs;
    return RunBench(
        argc, argv, 0, "velmira_bench_pages [Google Benchmark flags]",
        [&](const std::vector<std::string>&) {
            pages = MakePagePictures();
            for (PagePicture& p : MakePhonePictures())
                pages.push_back(std::move(p));
            for (const PagePicture& p : pages)
                rigs.push_back(std::make_unique<PageRig>(p));
            RegisterRows(rigs);
        },
        [&](const std::map<std::string, double>& micros) { PrintTable(pages, micros); });
}

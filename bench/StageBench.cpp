// velmira_bench_stages: where the decoder's time goes, stage by stage, on the pictures of
// velmira_bench. Each stage is timed alone, repeated over a context that the stages before it
// have prepared once; every stage rewrites what it produces, so a repeat does the same work,
// except DecodeSegments, which consumes the bit stream and is timed together with
// BuildBitStream. After the runs it prints a table of microseconds per stage and picture.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/BenchPictures.h"
#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/CodewordReader.h"
#include "decoder/decode/IntegrityCheck.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/designed/BitmapReader.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/BlockLayout.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/FunctionPatterns.h"
#include "decoder/locate/ModuleSampler.h"
#include "decoder/locate/ScaledSampler.h"
#include "decoder/locate/SymbolLocator.h"

namespace velmira::bench {

using namespace velmira::decoder;

namespace {

// One stage as the driver runs it, with the symbol box or the grid that a locator hands on.
struct StageRun {
    DecodeContext Context;
    SymbolBox Box;
    ScaledGrid Grid;
};

struct Stage {
    const char* Name;
    std::function<void(StageRun&, const BenchPicture&)> Run;
};

const std::vector<Stage>& Stages() {
    static const std::vector<Stage> stages = {
        {"ReadBitmap", [](StageRun& r, const BenchPicture& p) { ReadBitmap(r.Context, p.Path); }},
        {"ReadBitmapBytes",
         [](StageRun& r, const BenchPicture& p) { ReadBitmapBytes(r.Context, p.Bmp); }},
        {"LocateSymbol",
         [](StageRun& r, const BenchPicture&) { r.Box = LocateSymbol(r.Context).Box; }},
        {"SampleModules",
         [](StageRun& r, const BenchPicture&) { SampleModules(r.Context, r.Box); }},
        // The scaled sampler's pair, which the driver runs instead of the two above; on these
        // whole-pixel symbols both give the same modules to the stages after them.
        {"LocateScaledSymbol",
         [](StageRun& r, const BenchPicture&) { r.Grid = LocateScaledSymbol(r.Context).Grid; }},
        {"SampleScaledModules",
         [](StageRun& r, const BenchPicture&) { SampleScaledModules(r.Context, r.Grid); }},
        {"ReadFormatInformation",
         [](StageRun& r, const BenchPicture&) { ReadFormatInformation(r.Context); }},
        {"KeepSampledModules",
         [](StageRun& r, const BenchPicture&) { KeepSampledModules(r.Context); }},
        {"MarkFunctionPatterns",
         [](StageRun& r, const BenchPicture&) {
             MarkFunctionPatterns(r.Context, r.Context.Version);
         }},
        {"BuildBlockLayout",
         [](StageRun& r, const BenchPicture&) {
             BuildBlockLayout(r.Context, r.Context.Version, r.Context.EcLevel);
         }},
        {"ReadCodewords", [](StageRun& r, const BenchPicture&) { ReadCodewords(r.Context); }},
        {"CheckIntegrity", [](StageRun& r, const BenchPicture&) { CheckIntegrity(r.Context); }},
        {"BuildBitStream", [](StageRun& r, const BenchPicture&) { BuildBitStream(r.Context); }},
        {"BuildBitStream+DecodeSegments",
         [](StageRun& r, const BenchPicture&) {
             BuildBitStream(r.Context);
             benchmark::DoNotOptimize(DecodeSegments(r.Context));
         }},
    };
    return stages;
}

// The context as stage `index` finds it: every stage before it run once. ReadBitmap and
// ReadBitmapBytes are two roads to the same state; the bytes stand in for the file.
std::unique_ptr<StageRun> PrepareFor(std::size_t index, const BenchPicture& p) {
    auto run = std::make_unique<StageRun>();
    for (std::size_t k = 1; k < index; ++k)
        Stages()[k].Run(*run, p);
    return run;
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    std::vector<std::unique_ptr<StageRun>> runs;
    const auto registerRows = [&](const std::vector<BenchPicture>& pictures) {
        for (const BenchPicture& p : pictures) {
            for (std::size_t k = 0; k < Stages().size(); ++k) {
                runs.push_back(PrepareFor(k, p));
                StageRun& run = *runs.back();
                const Stage& stage = Stages()[k];
                benchmark::RegisterBenchmark((std::string(stage.Name) + "/" + p.Name).c_str(),
                                             [&run, &stage, &p](benchmark::State& state) {
                                                 for (auto _ : state)
                                                     stage.Run(run, p);
                                             })
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    };
    const auto report = [](const std::vector<BenchPicture>& pictures,
                           const std::map<std::string, double>& micros) {
        std::printf("\nMicroseconds per stage and picture (DecodeSegments with BuildBitStream)\n");
        std::printf("%-30s", "stage");
        for (const BenchPicture& p : pictures)
            std::printf(" %8s", p.Name.c_str());
        std::printf("\n");
        for (const Stage& stage : Stages()) {
            std::printf("%-30s", stage.Name);
            for (const BenchPicture& p : pictures) {
                const auto it = micros.find(std::string(stage.Name) + "/" + p.Name);
                if (it == micros.end()) {
                    std::printf(" %8s", "-");
                } else {
                    std::printf(" %8.1f", it->second);
                }
            }
            std::printf("\n");
        }
    };
    return RunOverBenchPictures(argc, argv, registerRows, report);
}

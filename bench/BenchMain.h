#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "bench/TimeReporter.h"

namespace velmira::bench {

// The life of a bench binary over the bench pictures: Google Benchmark takes its own flags
// and any other argument is refused (exit 2); the pictures are made in a scratch directory,
// `registerRows` registers the rows over them, and once every row has run `report` prints
// from the real times of the rows in microseconds.
template <typename RegisterRows, typename Report>
int RunOverBenchPictures(int argc, char** argv, RegisterRows registerRows, Report report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const testing::ScratchDir dir;
    const std::vector<BenchPicture> pictures = MakeBenchPictures(dir);
    registerRows(pictures);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(pictures, static_cast<const std::map<std::string, double>&>(reporter.Micros));
    benchmark::Shutdown();
    return 0;
}

}  // namespace velmira::bench

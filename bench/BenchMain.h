#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "bench/TimeReporter.h"

namespace velmira::bench {

// The table cell of top / bottom, two rows' times in `micros`: "-" when either is missing,
// and marked "!" when either row did not read what it should (`read` says so of a row).
template <typename RowRead>
std::string RatioCell(const std::map<std::string, double>& micros, const std::string& top,
                      const std::string& bottom, RowRead read) {
    const auto a = micros.find(top);
    const auto b = micros.find(bottom);
    if (a == micros.end() || b == micros.end() || b->second <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%s", a->second / b->second,
                  read(top) && read(bottom) ? "" : "!");
    return text;
}

// The life of every bench binary: Google Benchmark takes its own flags, and exactly
// `operands` arguments must remain (else exit 2: with none expected, each other argument is
// named; else `usage` is shown). `registerRows` registers the rows over those operands, and
// once every row has run `report` prints from the real times of the rows in microseconds.
template <typename RegisterRows, typename Report>
int RunBench(int argc, char** argv, int operands, const char* usage, RegisterRows registerRows,
             Report report) {
    benchmark::Initialize(&argc, argv);
    if (operands == 0 && benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    if (argc != operands + 1) {
        std::cerr << "usage: " << usage << "\n";
        return 2;
    }
    registerRows(std::vector<std::string>(argv + 1, argv + argc));
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    report(static_cast<const std::map<std::string, double>&>(reporter.Micros));
    benchmark::Shutdown();
    return 0;
}

// The same over the bench pictures, made in a scratch directory and given to `registerRows`
// and to `report`; the binary takes no operands.
template <typename RegisterRows, typename Report>
int RunOverBenchPictures(int argc, char** argv, RegisterRows registerRows, Report report) {
    std::optional<testing::ScratchDir> dir;
    std::vector<BenchPicture> pictures;
    return RunBench(
        argc, argv, 0, "",
        [&](const std::vector<std::string>&) {
            dir.emplace();
            pictures = MakeBenchPictures(*dir);
            registerRows(pictures);
        },
        [&](const std::map<std::string, double>& micros) { report(pictures, micros); });
}

}  // namespace velmira::bench

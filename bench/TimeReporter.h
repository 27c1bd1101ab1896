/*
 * Prints benchmark results to the console as usual while collecting their times, converted to one
 * unit, in a public map that can be read after the runs are reported.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace velmira::bench {

// Keeps each run's real time, in microseconds, by ROW/PICTURE; with repetitions, the median.
class TimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) continue;
            const std::string& name = run.run_name.function_name;
            // A single repetition never replaces a median already stored, even one from an earlier
            // call; until a median comes, the latest repetition stands.
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            // The adjusted time is in the run's own unit, so 2.5 ms is stored as 2.5 * 1e3 = 2500.
            Micros[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
        }
        // The base class gets the runs unfiltered, so errors and other aggregates are still
        // printed.
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> Micros;

private:
    static double Scale(benchmark::TimeUnit unit) {
        switch (unit) {
            case benchmark::kNanosecond:
                return 1e-3;
            case benchmark::kMicrosecond:
                return 1;
            case benchmark::kMillisecond:
                return 1e3;
            case benchmark::kSecond:
                return 1e6;
        }
        return 1;
    }
    std::set<std::string> medians_;
};

}  // namespace velmira::bench

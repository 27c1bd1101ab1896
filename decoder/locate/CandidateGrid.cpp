#include "decoder/locate/CandidateGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "decoder/ecc/BchCode.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/SymbolSize.h"
#include "decoder/geometry/VersionInformation.h"
#include "decoder/locate/CandidateSampler.h"

namespace velmira::decoder {

namespace {

// The timing count and the finders' estimate agree within this many modules.
constexpr double kAgreement = 2;

// Modules a side as the finders' distance and pitch give them, not rounded to a symbol size.
double FinderEstimate(const SymbolCandidate& c) {
    const double across = std::hypot(c.TopRight.X - c.TopLeft.X, c.TopRight.Y - c.TopLeft.Y);
    const double down = std::hypot(c.BottomLeft.X - c.TopLeft.X, c.BottomLeft.Y - c.TopLeft.Y);
    return (across + down) / 2 / c.ModulePitch + kModulesBesideFinderCentres;
}

}  // namespace

std::optional<int> VersionFromInformation(const Grid2D<std::int16_t>& grid) {
    if (grid.Width() < kSmallestWithVersionInformation || grid.Height() != grid.Width()) {
        return std::nullopt;
    }
    return CorrectedVersion(ReadVersionInformation(grid));
}

bool FormatWithinCorrection(const Grid2D<std::int16_t>& grid) {
    if (grid.Width() < kSmallestSymbol || grid.Height() != grid.Width()) return false;
    return CorrectedFormat(FirstFormatWord(grid), SecondFormatWord(grid)).has_value();
}

ModuleCountChoice ChooseModuleCount(const LuminanceGrid& luminance,
                                    const SymbolCandidate& candidate, Grid2D<std::int16_t>& grid) {
    const TimingCount row = CountTimingModules(luminance, candidate, false);
    const TimingCount column = CountTimingModules(luminance, candidate, true);
    const double estimate = FinderEstimate(candidate);
    std::vector<int> tries;
    const auto consider = [&](int n) {
        if (IsSymbolSize(n) && std::abs(n - estimate) <= kAgreement &&
            std::find(tries.begin(), tries.end(), n) == tries.end()) {
            tries.push_back(n);
        }
    };
    const bool rowCounted = row.Runs > 0;
    const bool columnCounted = column.Runs > 0;
    if (rowCounted && columnCounted && row.Modules == column.Modules) {
        consider(row.Modules);
        if (tries.empty()) {
            return {0, "timing count " + std::to_string(row.Modules) +
                           " disagrees with the finders' " + std::to_string(candidate.Modules)};
        }
    } else {
        if (rowCounted) consider(row.Modules);
        if (columnCounted) consider(column.Modules);
        consider(candidate.Modules);
    }
    if (tries.empty()) {
        return {0, "the finders' distance gives no symbol size"};
    }
    std::string refusal;
    for (std::size_t k = 0; k < tries.size(); ++k) {
        const int n = tries[k];
        SampleCandidate(luminance, candidate, n, grid);
        if (n >= kSmallestWithVersionInformation) {
            const std::optional<int> version = VersionFromInformation(grid);
            if (version && SizeOfVersion(*version) != n) {
                refusal = "version information gives version " + std::to_string(*version) + ", " +
                          std::to_string(n) + " modules version " +
                          std::to_string((n - kSmallestSymbol) / kModulesPerVersion + 1);
                consider(SizeOfVersion(*version));
                continue;
            }
        }
        if (!FormatWithinCorrection(grid)) {
            refusal = "format information beyond correction at " + std::to_string(n) + " modules";
            continue;
        }
        return {n, {}};
    }
    return {0, refusal};
}

}  // namespace velmira::decoder

#include "decoder/locate/photo/AreaSampler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmira::decoder {

namespace {

// How far from a module's centre its four other samples lie, in modules along each axis.
constexpr double kSampleOffset = 0.25;
constexpr int kMeanReach = 4;
constexpr int kMidrangeReach = 3;

// The level where the histogram of `grey` splits into two classes of least spread within.
double OtsuLevel(const std::vector<float>& grey) {
    std::array<double, 256> histogram{};
    for (const float g : grey)
        histogram[static_cast<std::size_t>(std::clamp(static_cast<int>(g), 0, 255))] += 1;
    const double total = static_cast<double>(grey.size());
    double sum = 0;
    for (int k = 0; k < 256; ++k)
        sum += k * histogram[static_cast<std::size_t>(k)];
    double below = 0;
    double belowSum = 0;
    double best = -1;
    int level = 128;
    for (int k = 0; k < 256; ++k) {
        below += histogram[static_cast<std::size_t>(k)];
        belowSum += k * histogram[static_cast<std::size_t>(k)];
        if (below == 0 || below == total) continue;
        const double m0 = belowSum / below;
        const double m1 = (sum - belowSum) / (total - below);
        const double between = below * (total - below) * (m0 - m1) * (m0 - m1);
        if (between > best) {
            best = between;
            level = k;
        }
    }
    return level + 0.5;
}

}  // namespace

void SampleModuleLevels(const LuminanceGrid& luminance, const PerspectiveGrid& grid,
                        ModuleLevels& levels) {
    const int n = grid.Modules();
    levels.Modules = n;
    levels.Grey.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0F);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            double sum = 0;
            for (const auto& [a, b] : {std::pair{0.0, 0.0},
                                       {-kSampleOffset, -kSampleOffset},
                                       {kSampleOffset, -kSampleOffset},
                                       {-kSampleOffset, kSampleOffset},
                                       {kSampleOffset, kSampleOffset}}) {
                const PicturePoint p = grid.At(i + 0.5 + a, j + 0.5 + b);
                sum += GreyAt(luminance, p.X, p.Y);
            }
            levels.Grey[static_cast<std::size_t>(j) * static_cast<std::size_t>(n) +
                        static_cast<std::size_t>(i)] = static_cast<float>(sum / 5);
        }
    }
}

ModuleLevels Transposed(const ModuleLevels& levels) {
    ModuleLevels t;
    t.Modules = levels.Modules;
    t.Grey.resize(levels.Grey.size());
    const auto n = static_cast<std::size_t>(levels.Modules);
    for (std::size_t j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < n; ++i)
            t.Grey[i * n + j] = levels.Grey[j * n + i];
    }
    return t;
}

void ThresholdModules(const ModuleLevels& levels, ModuleThreshold threshold, bool reversed,
                      Grid2D<std::int16_t>& modules, std::vector<std::uint8_t>& confidence) {
    const int n = levels.Modules;
    const auto size = static_cast<std::size_t>(n);
    std::vector<double> level(size * size, OtsuLevel(levels.Grey));
    if (threshold == ModuleThreshold::LocalMean) {
        // Sums over the modules above and left of each, for any window's mean in four reads.
        std::vector<double> sums((size + 1) * (size + 1), 0.0);
        for (std::size_t j = 0; j < size; ++j) {
            double row = 0;
            for (std::size_t i = 0; i < size; ++i) {
                row += levels.Grey[j * size + i];
                sums[(j + 1) * (size + 1) + i + 1] = sums[j * (size + 1) + i + 1] + row;
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                const auto x0 = static_cast<std::size_t>(std::max(0, i - kMeanReach));
                const auto y0 = static_cast<std::size_t>(std::max(0, j - kMeanReach));
                const auto x1 = static_cast<std::size_t>(std::min(n, i + kMeanReach + 1));
                const auto y1 = static_cast<std::size_t>(std::min(n, j + kMeanReach + 1));
                const double s = sums[y1 * (size + 1) + x1] - sums[y0 * (size + 1) + x1] -
                                 sums[y1 * (size + 1) + x0] + sums[y0 * (size + 1) + x0];
                level[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i)] =
                    s / static_cast<double>((x1 - x0) * (y1 - y0));
            }
        }
    } else if (threshold == ModuleThreshold::LocalMidrange) {
        // The darkest and lightest along each row's window, then down each column's.
        std::vector<float> rowLow(size * size);
        std::vector<float> rowHigh(size * size);
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                float lo = 255;
                float hi = 0;
                for (int x = std::max(0, i - kMidrangeReach);
                     x <= std::min(n - 1, i + kMidrangeReach); ++x) {
                    lo = std::min(lo, levels.At(x, j));
                    hi = std::max(hi, levels.At(x, j));
                }
                rowLow[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i)] = lo;
                rowHigh[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i)] = hi;
            }
        }
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                float lo = 255;
                float hi = 0;
                for (int y = std::max(0, j - kMidrangeReach);
                     y <= std::min(n - 1, j + kMidrangeReach); ++y) {
                    const std::size_t k =
                        static_cast<std::size_t>(y) * size + static_cast<std::size_t>(i);
                    lo = std::min(lo, rowLow[k]);
                    hi = std::max(hi, rowHigh[k]);
                }
                level[static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i)] =
                    (lo + hi) / 2.0;
            }
        }
    }
    // Half the symbol's contrast: the spread between its tenth and ninetieth percentile.
    std::vector<float> sorted = levels.Grey;
    const auto tenth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 10);
    const auto ninetieth = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() * 9 / 10);
    std::nth_element(sorted.begin(), tenth, sorted.end());
    const double low = *tenth;
    std::nth_element(sorted.begin(), ninetieth, sorted.end());
    const double spread = std::max(8.0, (*ninetieth - low) / 2.0);
    modules.Reset(n, n);
    confidence.assign(size * size, 0);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            const std::size_t k = static_cast<std::size_t>(j) * size + static_cast<std::size_t>(i);
            const double g = levels.Grey[k];
            const bool dark = (g < level[k]) != reversed;
            modules.At(i, j) = dark ? 1 : 0;
            confidence[k] = static_cast<std::uint8_t>(
                std::clamp(std::abs(g - level[k]) / spread * 255.0, 0.0, 255.0));
        }
    }
}

}  // namespace velmira::decoder

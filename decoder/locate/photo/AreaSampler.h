#pragma once

#include <cstdint>
#include <vector>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/photo/PerspectiveGrid.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The grey level of each module of a symbol, (column, row) row by row, each the mean of five
// points of its area: its centre and four points a quarter of a module from it along its
// diagonals, so that one noisy pixel or a dot-shaped module's rim does not decide it alone.
struct ModuleLevels {
    int Modules = 0;
    std::vector<float> Grey;

    float At(int i, int j) const {
        return Grey[static_cast<std::size_t>(j) * static_cast<std::size_t>(Modules) +
                    static_cast<std::size_t>(i)];
    }
};

void SampleModuleLevels(const LuminanceGrid& luminance, const PerspectiveGrid& grid,
                        ModuleLevels& levels);

// The rows and columns exchanged: the levels of the symbol read as its mirror image.
ModuleLevels Transposed(const ModuleLevels& levels);

// How a module's grey level is judged dark or light.
enum class ModuleThreshold {
    LocalMean,      // the mean of the modules in the 9 × 9 round it: follows a gradient or a
                    // shadow across the symbol
    LocalMidrange,  // the midpoint of the darkest and lightest module in the 7 × 7 round it
    Global,         // one level for the symbol, where its two classes of grey part best (Otsu)
};

// The modules, 1 dark and 0 light (light on dark when `reversed`), and how sure each is: its
// distance from the threshold against half the symbol's contrast, 0 to 255.
void ThresholdModules(const ModuleLevels& levels, ModuleThreshold threshold, bool reversed,
                      Grid2D<std::int16_t>& modules, std::vector<std::uint8_t>& confidence);

}  // namespace velmira::decoder

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmira::decoder {

// Where the error correction codewords of one version and level lie: their modules in reading
// order, each as its cell (row × size + column) and, in bit m, whether data mask pattern m
// inverts it. The walk that finds them is the same for every symbol of that version and
// level, so a decoder makes it once and reads each later symbol straight off it.
struct EcModulePlan {
    int Version = 0;
    std::string Level;
    std::vector<std::uint32_t> Cells;
    std::vector<std::uint8_t> Masks;
};

}  // namespace velmira::decoder

#pragma once

#include <optional>
#include <string_view>

namespace velmira::decoder {

// The error correction codewords of every block of one version and level. Every block of a
// symbol has the same number E, whatever its data length. P of them are misdecode protection
// codewords, not used for correction, so a block corrects at most (E - P) / 2 wrong codewords;
// P is nonzero only in versions 1 to 3.
struct EcCharacteristics {
    int E;
    int P;

    int CorrectionCapacity() const { return (E - P) / 2; }
};

// None for a version outside 1 to 40 or a level other than "L", "M", "Q", "H".
std::optional<EcCharacteristics> FindEcCharacteristics(int version, std::string_view ecLevel);

}  // namespace velmira::decoder

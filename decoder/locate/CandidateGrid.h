#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/SymbolCandidates.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The module count a candidate is read at, or why none.
struct ModuleCountChoice {
    int Modules = 0;      // 0: no count passed the checks
    std::string Refusal;  // then why, in a person's words
};

// Chooses the candidate's modules a side and leaves `grid` sampled at that count. The count
// comes from the timing patterns (FitModules keeps it through a damaged module), and must lie
// within two modules of what the finders' distance and pitch give; when the two timing
// patterns agree and the finders do not, the candidate is refused. When they disagree or show
// no count, each of them and the finders' own estimate are tried in turn. A count is taken
// once the grid sampled at it shows, for versions 7 and up, version information that does not
// name another version (a version it names instead is tried next), and format information
// with a copy within correction.
ModuleCountChoice ChooseModuleCount(const LuminanceGrid& luminance,
                                    const SymbolCandidate& candidate, Grid2D<std::int16_t>& grid);

// The version that the version information of a sampled grid gives, ISO/IEC 18004 7.10: the
// nearer of its two copies to a codeword of the (18, 6) BCH code, within 3 bits. None for a
// grid below version 7's 45 modules or with both copies beyond correction.
std::optional<int> VersionFromInformation(const Grid2D<std::int16_t>& grid);

// Whether either copy of a sampled grid's format information lies within 3 bits of a format
// codeword, once its mask is removed.
bool FormatWithinCorrection(const Grid2D<std::int16_t>& grid);

}  // namespace velmira::decoder

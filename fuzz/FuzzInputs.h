#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/designed/DecodeContext.h"

namespace velmira::fuzz {

// How the stage targets read their bytes, and the writers that put real symbols into the same
// layouts for the seed corpora. Every byte string is a valid input: nothing is ever refused.

// Module grid input, for the stages from SampleModules on:
//   byte 0      version v = byte mod 46 - 5, so -5 to 40, and 17 + 4v modules a side. The size
//               checks of the locator let the sizes below version 1 through (1, 5, 9 and 13
//               modules, and -3, which no grid can have), so the stages must survive them too.
//   byte 1      bit 0: pixels per module - 1 (1 or 2); bits 1-2: light margin in modules
//   bytes 2-3   the 15 format modules beside the top-left finder as sampled, big-endian, bit 14
//               first; they overwrite the grid where they fall inside it
//   bytes 4...  the modules row by row from the top left, 8 to a byte, most significant bit
//               first; modules past the end of the input are light
// A missing byte in 0 to 3 reads as 0.
struct ModuleGridInput {
    int Version = 0;
    int Side = 0;    // 17 + 4 × Version
    int Pitch = 1;   // pixels per module
    int Margin = 0;  // light modules round the symbol
    // Side × Side, row by row, 1 dark; empty when Side is below 1.
    std::vector<std::uint8_t> Dark;
};
ModuleGridInput ReadModuleGridInput(std::span<const std::uint8_t> bytes);

// The input that gives a `side` × `side` grid of `version` at one pixel per module, with the
// format modules taken from the grid itself.
std::vector<std::uint8_t> WriteModuleGridInput(int version, int side,
                                               const std::vector<std::uint8_t>& dark);

// Bit stream input, for the segment decoder:
//   byte 0      version, a signed byte (-128 to 127): only its count field lengths matter
//   byte 1      bits 0-2: how many bits to leave off the end of the stream
//   bytes 2...  the stream, 8 bits to a byte, most significant bit first
struct SegmentInput {
    int Version = 0;
    std::vector<std::uint8_t> Codewords;  // bytes 2...
    std::string Bits;                     // "0"/"1", the codewords less the bits left off
};
SegmentInput ReadSegmentInput(std::span<const std::uint8_t> bytes);

std::vector<std::uint8_t> WriteSegmentInput(int version,
                                            const std::vector<std::uint8_t>& codewords);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF): whatever the data bytes, the decoder's text must be.
bool IsUtf8(std::string_view text);

// The segment decoder over the context's BitStream, and its promises: a result of 1 or -1
// and a text of well-formed UTF-8.
void DecodeSegmentsAndCheck(decoder::DecodeContext& context);

// Runs one input through the decoder's stages. The decoder's own typed failure is an outcome
// like any result; a broken promise (Fail), a crash or a sanitizer report is a finding.
template <typename Stages>
int RunStages(Stages stages) {
    try {
        stages();
    } catch (const decoder::DecodeError&) {
    }
    return 0;
}

// Reports a broken promise of the decoder on standard error and aborts, which libFuzzer
// records as a finding with the input that caused it.
[[noreturn]] void Fail(const std::string& what);

}  // namespace velmira::fuzz

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::testing::roundtrip {

using namespace velmira::decoder;  // the round trips speak in the decoder's terms

// What one analysis gave, read out of the decoder right after the call.
struct DecodeOutcome {
    int Result = 0;
    std::string Error;  // "stage: kind: detail" when a DecodeError was raised, else empty
    std::vector<std::string> Warnings;
    std::string Text;
    int Version = 0;
    std::string EcLevel;
    int MaskPattern = -1;
    int DataCodewordCount = 0;

    bool operator==(const DecodeOutcome&) const = default;
};

void PrintTo(const DecodeOutcome& outcome, std::ostream* os);

DecodeOutcome DecodeBitmap(ModuleAnalyzeImage& decoder, RecordingMessageBox& messages,
                           std::span<const std::uint8_t> bmp);
DecodeOutcome DecodeFile(ModuleAnalyzeImage& decoder, RecordingMessageBox& messages,
                         const std::string& path);

// Result 1 with no warning and no error, the expected text exactly, and the version, level
// and mask of the symbol with the data codeword count of that version and level.
::testing::AssertionResult DecodedAs(const DecodeOutcome& outcome, const Symbol& symbol,
                                     const std::string& expectedUtf8);

// A text cut short for a failure message, with its full length.
std::string Abbreviate(const std::string& text, std::size_t keep = 60);

// The seed of the random texts: VELMIRA_ROUNDTRIP_SEED when set, else a fixed one.
std::uint32_t RoundTripSeed();

}  // namespace velmira::testing::roundtrip

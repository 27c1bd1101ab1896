#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/SymbolRead.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/DarkPixels.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/PictureReading.h"
#include "decoder/locate/SampledSymbol.h"

namespace velmira::decoder {

// The picture as the locators see it.
struct LocatorPicture {
    DecodeContext& Binarized;                 // the bitmap reader's mask and header
    std::span<const std::uint8_t> FileBytes;  // the BMP, for grey levels not yet read
    BlockExtremes& Blocks;                    // the grey levels' blocks, once read
    bool& LuminanceRead;                      // Reading's Luminance and Blocks are this picture's
    PictureReading& Reading;                  // where a locator notes what it saw
    // A picture read from rows: its dark pixels, packed until a box locator makes its mask.
    DarkPixels* Dark = nullptr;
};

// One candidate sampled, or why it could not be.
struct CandidateSample {
    std::optional<SampledSymbol> Symbol;
    SymbolCorners Corners{};  // where the candidate lies, as a symbol of the size tried
    std::string Refusal;      // without Symbol: why, in a person's words
};

// Finds the candidates for symbols in a picture and samples them into SampledSymbols. A
// locator's failure to look at the picture at all is a DecodeError.
class Locator {
public:
    virtual ~Locator() = default;

    virtual LocatorKind Kind() const = 0;
    // Looks over the picture: the number of candidates, to be sampled in order.
    virtual std::size_t Find(LocatorPicture& picture) = 0;
    // Candidates of one group are readings of the same place: once one is read, the others
    // are not tried.
    virtual int GroupOf(std::size_t candidate) const = 0;
    virtual CandidateSample Sample(LocatorPicture& picture, std::size_t candidate) = 0;
    // What the locator made of a picture where none of its candidates was read. It may fold
    // its `dropped` candidates into the outcome and leave none.
    virtual std::string NothingRead(const PictureReading& reading,
                                    std::vector<DroppedCandidate>& dropped) const = 0;
};

}  // namespace velmira::decoder

#pragma once

#include <optional>
#include <vector>

#include "decoder/SymbolRead.h"
#include "decoder/locate/FinderPatterns.h"
#include "decoder/locate/LuminanceReader.h"

namespace velmira::decoder {

// What the locators made of one picture: every symbol read, and what was tried and dropped.
struct PictureReading {
    std::vector<SymbolRead> Reads;          // in reading order: every symbol the anywhere locator
                                            // verified, or the exact locator's one read
    std::vector<DroppedCandidate> Dropped;  // the anywhere locator's candidates not read
    std::vector<LocatorTried> Tried;        // each locator that looked and verified nothing
    bool FinderFound = false;         // a read was made, or three finder patterns lay as a symbol's
    std::vector<FinderSeen> Finders;  // every finder pattern the anywhere locator found
    bool FindersSearched = false;     // it looked: Finders and Luminance are this picture's
    LuminanceGrid Luminance;          // grey levels, (x, y) from the top left; anywhere only
    // The full profile read nothing verified, and a symbol damaged beyond correction (or, with
    // correction off, damaged) decodes as it was sampled: that read, its text unverified.
    std::optional<SymbolRead> Unverified;
    std::optional<FinderPatternSearch> FinderSearch;  // once a locator looked for them

    // Forgets the last picture's reading; the grey levels' memory is kept for the next.
    void Clear() {
        Reads.clear();
        Dropped.clear();
        Tried.clear();
        FinderFound = false;
        Finders.clear();
        FindersSearched = false;
        Unverified.reset();
        FinderSearch.reset();
    }
};

}  // namespace velmira::decoder

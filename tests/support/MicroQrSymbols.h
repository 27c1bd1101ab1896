#pragma once

#include <string>
#include <vector>

namespace velmira::testing {

// A Micro QR symbol made by segno, the independent encoder the Micro QR tests trust, as the
// build wrote it (tests/support/micro_qr_symbols.py).
struct MicroQrSymbol {
    std::string Designator;  // "M1", "M2-L" ... "M4-Q"
    int Version = 0;         // 1 to 4
    char Level = 'L';        // M1 as L
    int Mask = 0;            // mask reference, 0 to 3
    std::string Mode;        // "numeric", "alphanumeric", "byte", "kanji"
    std::string Text;        // UTF-8
    int Size = 0;            // modules a side
    std::vector<int> Dark;   // Size × Size, row by row: 1 dark, 0 light

    bool IsDark(int column, int row) const {
        return Dark[static_cast<std::size_t>(row * Size + column)] != 0;
    }
};

// Every symbol of the file the build wrote, in its order; empty where segno was not there to
// write it.
const std::vector<MicroQrSymbol>& MicroQrSymbols();

// The first symbol of a designator, mode and text; none is a failure of the test that asks.
const MicroQrSymbol* FindMicroQrSymbol(const std::string& designator, const std::string& text);

}  // namespace velmira::testing

#pragma once

#include <optional>
#include <string>

#include "decoder/MessageBoxPort.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/DarkPixels.h"
#include "decoder/support/CheckedInt.h"

namespace velmira::decoder {

// The symbol's place in the picture, found by LocateSymbol for SampleModules. -1 in a box
// edge means no dark pixel was found in that half; ModulePitch -1 means no light pixel lay
// on the first ten steps of the finder pattern's diagonal.
struct SymbolBox {
    Int16 BoxTop;
    Int16 BoxLeft;
    Int16 BoxBottom;
    Int16 BoxRight;
    Int16 ModulePitch;
};

struct LocateOutcome {
    SymbolBox Box;
    std::optional<SizeRejection> Rejection;
};

// Fills the four edges of `box` with the bounding box of the dark pixels, each edge searched
// from the picture's border up to its middle; ModulePitch is left for the caller to measure.
void FindDarkBox(const DecodeContext& context, SymbolBox& box);

// The size checks on SymbolSize and SymbolHeight, in their order: the first that fails.
std::optional<SizeRejection> CheckSymbolSize(const DecodeContext& context);

// Takes the bounding box of the dark pixels as the symbol, measures the module pitch on the
// diagonal of the top-left finder pattern and sets SymbolSize, SymbolHeight and, when the
// size checks pass, Version and ModulePitchX/Y.
LocateOutcome LocateSymbol(DecodeContext& context);

// LocateSymbol's size rejection, when the rows of the mask decide it: the same box found row
// by row in memory order (each row read from either end only as far as the nearest dark
// pixel found so far), the same pitch and the same size checks, so SymbolSize and
// SymbolHeight are left as LocateSymbol leaves them. None when the box is not found whole, the
// pitch is not measured or the checks pass: LocateSymbol must then run. Far cheaper than
// LocateSymbol's column walks on a tall page whose dark pixels start far from its sides.
std::optional<SizeRejection> RejectionFromRows(DecodeContext& context);
// What a box whose module pitch is not measured (no light pixel on the first ten steps of
// its diagonal) gives: no rejection, as RejectionFromRows gives, or the one LocateSymbol goes
// on to give from its sizes' checks with a pitch of -1.
enum class UnmeasuredPitch { Undecided, Rejects };

// The same rejection from a picture's packed dark pixels, before its mask is made: equal to
// RejectionFromRows on the mask that DarkPixels::MakeMask would make, or with Rejects to
// LocateSymbol's own for a box whose pitch is not measured.
std::optional<SizeRejection> RejectionFromDarkPixels(DecodeContext& context, const DarkPixels& dark,
                                                     UnmeasuredPitch unmeasured);

// A guess, from a few dozen stored rows (BmpPixels, during ReadBitmap), that the dark pixels'
// box is far from square, so that LocateSymbol will reject it: then a page goes on to the
// anywhere locator. Only a cost hangs on it; a wrong guess changes no result.
bool DarkBoxLooksOblong(const DecodeContext& context);

}  // namespace velmira::decoder

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/ReadReport.h"
#include "decoder/StructuredAppend.h"
#include "decoder/decode/ByteEncoding.h"
#include "decoder/locate/PicturePoint.h"
#include "decoder/support/CheckedArray.h"

namespace velmira::decoder {

// The four corners of a symbol in picture pixels, in the symbol's own orientation: top-left,
// top-right, bottom-right, bottom-left. A turned symbol's top-left corner is where its
// top-left finder pattern lies, wherever that is in the picture.
using SymbolCorners = std::array<PicturePoint, 4>;

// The error correction level of the format information (ISO/IEC 18004, Table 12).
enum class ErrorCorrectionLevel { L, M, Q, H };

// "L", "M", "Q" or "H".
std::string_view LevelName(ErrorCorrectionLevel level);
// The level of a letter as the format information stage gives it; L for anything else.
ErrorCorrectionLevel LevelOfName(std::string_view name);

// The kinds of symbol read: QR Code Model 2 and Micro QR (ISO/IEC 18004), and rMQR, the
// rectangular Micro QR Code (ISO/IEC 23941).
enum class SymbolType { QrCode, MicroQr, Rmqr };

// "QR", "MicroQR" or "rMQR", as reports print it.
std::string_view SymbolTypeName(SymbolType type);
// A symbol's version as its standard writes it: "7" for QR Code, "M3" for Micro QR and
// "R13x77" (modules down, then across) for rMQR.
std::string VersionName(SymbolType type, int version, int width, int height);

// The ways a symbol is looked for: the box of the dark pixels, finder patterns upright or
// turned by quarter turns, or finder patterns at any angle under a perspective, as in a
// photograph.
enum class LocatorKind { Exact, Anywhere, Photo };

// "exact", "anywhere" or "photo", as reports print it.
std::string_view LocatorName(LocatorKind locator);

// How a read's modules were sampled: one pixel a module of a whole number of pixels, a grid of
// any real pitch fitted to the box, the grid through a candidate's finder patterns, or a
// perspective grid refined over the symbol's alignment and timing patterns.
enum class SamplingKind { Exact, Scaled, Anywhere, Perspective };

// "exact", "scaled", "anywhere" or "perspective", as reports print it.
std::string_view SamplingName(SamplingKind sampling);

// What a read's verification found: every codeword and the format information as the symbol
// holds them; mended by their error correction (Reed-Solomon for the codewords, BCH for the
// format information); or damaged beyond correction, or with correction off damaged at all,
// so that its text, where it decodes, is not the symbol's own for certain.
enum class ReadState { Intact, Corrected, Damaged };

// "intact", "corrected" or "damaged", as reports print it.
std::string_view ReadStateName(ReadState state);
// The state of a read whose integrity check gave `integrity`, read with correction on or off.
ReadState StateOf(const IntegrityReport& integrity, bool correct);

// One symbol of the picture, read and verified: what a single read reports, and where in the
// picture the symbol lies and how it is turned.
struct SymbolRead {
    std::int16_t Result = 0;  // kResultDecoded or kResultUnsupportedMode
    std::string DecodedText;  // UTF-8
    SymbolType Type = SymbolType::QrCode;
    int Version = 0;  // QR Code 1 to 40, Micro QR 1 to 4 (M1 to M4), rMQR 1 to 32 (R7x43 ...)
    int Width = 0;    // modules across and down, the quiet zone not counted
    int Height = 0;
    ErrorCorrectionLevel EcLevel = ErrorCorrectionLevel::L;
    int MaskPattern = 0;
    IntegrityReport Integrity;
    std::vector<SegmentRecord> Segments;
    EncodingsRead BytesReadIn;
    std::optional<long> UnknownEci;
    // The symbol is one part of a message over several: its sequence and the message's
    // parity. DecodedText is its own part of the message.
    std::optional<StructuredAppend> Append;
    double ModulePitchX = 0;  // pixels a module along the symbol's own rows
    double ModulePitchY = 0;  // and down its columns
    SamplingKind Sampling = SamplingKind::Exact;
    SymbolCorners Corners{};
    int Orientation = 0;    // how far the symbol is turned clockwise: 0, 90, 180 or 270
    bool Mirrored = false;  // seen from behind: its rows run the other way round
    bool Reversed = false;  // light modules on dark (reflectance reversal)
    LocatorKind Locator = LocatorKind::Exact;
    // Part of the symbol lies past the picture's edge: its modules there were read light and
    // the read holds only because correction restored them.
    bool CutByEdge = false;
    // The modules as sampled, (column, row) in the symbol's own orientation, 1 dark, 0 light.
    Grid2D<std::int16_t> SampledModules;
    ReadState State = ReadState::Intact;
    // A full-profile read damaged beyond correction: its text as the codewords were sampled,
    // which DecodedText then never holds.
    std::string UnverifiedText;
};

// Makes `read` an unverified one: Damaged, its text moved to UnverifiedText.
void MarkUnverified(SymbolRead& read);

// A finder pattern the anywhere locator found, in a symbol or alone: its centre in picture
// pixels and its module size there, the mean of its widths across and down.
struct FinderSeen {
    PicturePoint Centre;
    double Module = 0;
    bool Reversed = false;  // light rings on dark
    int Rows = 0;           // scanned rows that crossed its centre square
};

// Three finder patterns that the anywhere locator tried as a symbol and did not read.
struct DroppedCandidate {
    SymbolCorners Corners{};  // as a symbol of the module count it was tried at
    std::string Reason;       // in a person's words: "version 3-M, mask 5: block 2 of 2 ..."
};

// A locator that looked at the picture and gave no symbol that verified.
struct LocatorTried {
    LocatorKind Locator = LocatorKind::Exact;
    std::string Outcome;  // in a person's words: "12 finder patterns, 1 candidate, none read"
};

}  // namespace velmira::decoder

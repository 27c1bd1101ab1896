#pragma once

// Velmira's reader: QR Code symbols (ISO/IEC 18004, Model 2) from pixels, picture files and
// PDF and SVG documents. Every read is verified against the symbol's own error correction.
//
//     #include <velmira/Reader.h>
//
//     const velmira::ReadResult result = velmira::ReadFile("page.png");
//     for (const velmira::Symbol& symbol : result.symbols) std::cout << symbol.text << '\n';
//
// "No symbol" is an empty list, never an exception; a file that cannot be read gives
// ReadStatus::Failed and its error. The full profile corrects by default and lists only the
// symbols that verify, intact or corrected; a symbol damaged beyond correction is
// ReadStatus::Damaged, its text as sampled, where it decodes, kept apart in `unverified`. The
// designed profile lists a symbol read as it stands that does not verify, integrity.intact
// false.
//
// Every call reads on its own and may run on any thread. In a program without a Qt
// application the library sets Qt up as velmira-decode does, the first thread that reads
// becoming Qt's main thread (read first from the program's main thread); a program with a
// QGuiApplication or QApplication of its own keeps it, made before the first read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "velmira/Export.h"

namespace velmira {

// How the bytes of one pixel are laid out, first byte first.
enum class PixelFormat : std::uint8_t { Grey8, RGB, BGR, RGBA, BGRA, ARGB };

// Pixels that the caller owns, read in place: `height` rows of `width` pixels, each row
// `stride` bytes after the one before it (0: rows packed without padding).
struct ImageView {
    const std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::Grey8;
    std::ptrdiff_t stride = 0;
};

// The two ways of reading. Full reads every symbol of the picture, upright or turned by
// quarter turns, mirrored, light on dark, byte data as UTF-8 or Shift-JIS as it looks, ECI
// headers followed. Designed reads one symbol alone in its picture, byte data as Shift-JIS,
// as the desktop program's designed settings do.
enum class Profile : std::uint8_t { Full, Designed };

// How byte-mode data are turned into text. Auto: UTF-8 where a segment is valid UTF-8 beyond
// ASCII, else Shift-JIS. Kanji mode is always Shift-JIS.
// UsAscii only as an ECI header chooses it (a byte of 0x80 or more reads as U+FFFD).
enum class ByteEncoding : std::uint8_t { Auto, ShiftJis, Utf8, Iso8859_1, UsAscii };

// Whether damaged codewords and format information are corrected through the symbol's
// Reed-Solomon and BCH codes before decoding. Profile: as the profile has it (Full corrects,
// Designed does not). On: corrected. Off: never corrected, every read still verified.
enum class Correction : std::uint8_t { Profile, On, Off };

struct ReadOptions {
    Profile profile = Profile::Full;
    // Correction on whatever `correction` says, as before that field; a read is still
    // verified and its corrections counted.
    bool correct = false;
    // None: the profile's own (Auto for Full, ShiftJis for Designed).
    std::optional<ByteEncoding> byteEncoding;
    // Of a document, the pages to read, from 1; empty: every page.
    std::vector<int> pages;
    // The most memory one read may take for its pictures, in bytes; 0: no limit but 1 GiB a
    // file.
    std::uint64_t memoryLimit = 0;
    // The most seconds one file may take; 0 (or more than a year): no limit.
    double timeoutSeconds = 60;
    Correction correction = Correction::Profile;
};

struct Point {
    double x = 0;
    double y = 0;
};

enum class ErrorLevel : std::uint8_t { L, M, Q, H };

// The data modes of ISO/IEC 18004, and Hanzi of GB/T 18284. Unsupported: decoding stopped
// at a mode indicator that is not read (structured append, FNC1, or damage).
enum class Mode : std::uint8_t { Numeric, Alphanumeric, Byte, Kanji, Hanzi, Unsupported };

struct Segment {
    Mode mode = Mode::Byte;
    int count = 0;      // the character count
    std::string text;   // UTF-8
    std::string bytes;  // as the symbol stores them (Kanji as Shift-JIS)
    // Byte data: the encoding its bytes were read in, as set or as an ECI header chose it
    // (Auto where the read chose by the bytes); none for any other mode. A Structured Append
    // join reads a run of bytes split between two symbols again under it.
    std::optional<ByteEncoding> encoding;
};

// What the symbol's own error correction says of the read.
struct Integrity {
    bool intact = false;       // every codeword and the format information as stored
    int codewords = 0;         // data and error correction codewords of the symbol
    int damagedCodewords = 0;  // codewords that differ from a codeword of their block; -1
                               // when some block is beyond correction
    int corrected = 0;         // codewords changed by correction
};

enum class Reflectance : std::uint8_t { DarkOnLight, LightOnDark };

// A symbol's Structured Append header: it is one part of a message split over up to 16
// symbols (ISO/IEC 18004), its text that part of the message. Read in the full profile.
struct StructuredAppend {
    int index = 0;   // its place in the message, from 1: "3 of 5"
    int count = 0;   // the symbols of the message, 2 to 16 (1 for a message of one)
    int parity = 0;  // the XOR of every data byte of the whole message, 0 to 255
};

// What verifying the read found: every codeword and the format information as stored, mended
// by correction (integrity.corrected codewords), or damaged beyond correction (with correction
// off: damaged at all), the text then not the symbol's own for certain.
enum class Verification : std::uint8_t { Intact, Corrected, Damaged };

// The kinds of symbol: QR Code Model 2 and Micro QR (ISO/IEC 18004), and rMQR, the
// rectangular Micro QR Code (ISO/IEC 23941).
enum class SymbolType : std::uint8_t { QrCode, MicroQr, Rmqr };

struct Symbol {
    std::string text;   // UTF-8
    std::string bytes;  // every segment's bytes, joined
    std::vector<Segment> segments;
    int version = 0;  // 1 to 40 for QR Code; see versionName
    ErrorLevel level = ErrorLevel::L;
    int mask = 0;  // 0 to 7
    // Top-left, top-right, bottom-right and bottom-left corner, in the symbol's own
    // orientation, in pixels of the picture (of a document: in the page's own units, PDF
    // points or SVG user units, from its top-left corner).
    std::array<Point, 4> position{};
    int page = 0;         // of a document or a picture of several frames, from 1; else 0
    int orientation = 0;  // how far the symbol is turned clockwise: 0, 90, 180 or 270
    bool mirrored = false;
    Reflectance reflectance = Reflectance::DarkOnLight;
    // Decoding stopped at a mode it does not read; text holds the segments before it.
    bool complete = true;
    Integrity integrity;
    // None for a symbol that is a message of its own.
    std::optional<StructuredAppend> structuredAppend;
    Verification verification = Verification::Intact;
    SymbolType symbolType = SymbolType::QrCode;
    // The version as the symbol's standard writes it: "7" for QR Code, "M3" for Micro QR,
    // "R13x77" (modules down, then across) for rMQR. `version` is then 1 to 4 for Micro QR
    // and the row of ISO/IEC 23941's table, from 1, for rMQR.
    std::string versionName;
    // Part of the symbol lies past the picture's edge: its modules there were read light, and
    // the read holds because correction restored them.
    bool cutByEdge = false;
};

enum class ReadStatus : std::uint8_t {
    Read,          // at least one symbol read
    NothingFound,  // nothing that could be taken for a symbol
    Damaged,       // a symbol was found, but nothing of it verified
    Failed,        // the file or pixels could not be read; `error` says why
};

struct ReadResult {
    std::vector<Symbol> symbols;  // in reading order: by page, top to bottom, left to right
    ReadStatus status = ReadStatus::NothingFound;
    std::string error;  // why nothing was read, in English
    // Status Damaged in the full profile: the symbol damaged beyond correction whose codewords
    // as sampled decode, verification Damaged. Its text is unverified: never take it for a read.
    std::optional<Symbol> unverified;
};

// Reads the symbols of the pixels in `image`.
VELMIRA_EXPORT ReadResult Read(const ImageView& image, const ReadOptions& options = {});
// Reads the symbols of a picture file (PNG, JPEG, GIF, BMP, WebP, TIFF) or a PDF or SVG
// document.
VELMIRA_EXPORT ReadResult ReadFile(const std::string& path, const ReadOptions& options = {});
// The same, for the bytes of a file already in memory.
VELMIRA_EXPORT ReadResult ReadFileBytes(const std::uint8_t* data, std::size_t size,
                                        const ReadOptions& options = {});

// A Structured Append message put together from the symbols that hold its parts.
struct JoinedMessage {
    int count = 0;   // the symbols its parts' headers say it has
    int parity = 0;  // the parity those headers give
    // For each place from 1 to count, the index in JoinStructuredAppend's list of the symbol
    // read for it; -1 for a place no symbol was read for.
    std::vector<int> parts;
    std::vector<int> missing;  // places from 1 with no symbol
    std::vector<int>
        conflicting;           // places from 1 for which two symbols of different data were read
    bool parityHolds = false;  // the parts' data bytes, XORed, give the parity
    // Every part read, one symbol each, and its parity holds: text and bytes are the message.
    bool whole = false;
    std::string text;   // the parts' texts in order, UTF-8; empty unless whole
    std::string bytes;  // their data bytes as stored; empty unless whole
};

// Puts the parts of each Structured Append message among `symbols` (of one result, or
// gathered from several) together in the order of their place: the symbols whose headers give
// one count and one parity are one message. A symbol without a header, or that was not read
// intact (or corrected) to its end, takes no part; the same part read twice counts once. The
// messages come in the order of their first part in `symbols`.
VELMIRA_EXPORT std::vector<JoinedMessage> JoinStructuredAppend(const std::vector<Symbol>& symbols);

// The library's version, "0.1.0".
VELMIRA_EXPORT const char* Version();

}  // namespace velmira

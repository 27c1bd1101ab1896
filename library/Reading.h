#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/SymbolRead.h"
#include "picture/DocumentReading.h"
#include "picture/FailedRead.h"
#include "picture/PictureError.h"
#include "picture/PictureLoad.h"
#include "picture/PictureRows.h"
#include "picture/PngPicture.h"
#include "picture/QtRoad.h"

class QImage;

namespace velmira::library {

// What is being loaded when a read asks for memory.
enum class LoadKind {
    Picture,   // the one picture of a file, or pixels handed over
    Document,  // a PDF's or SVG's bytes, before the document is opened
    Page,      // one render of a document's page
    Frame,     // one picture of a file of several
};

// How one file or one set of pixels is read.
struct ReadRequest {
    decoder::ReadOptions::Profile Profile = decoder::ReadOptions::Profile::Full;
    // Correction on or off; none: as the profile has it (the full profile corrects). Every
    // read is verified either way.
    std::optional<bool> Correct;
    // Where symbols are looked for and how byte segments read; none: as the profile has it.
    std::optional<decoder::ReadOptions::Locate> Locator;
    std::optional<decoder::ByteEncoding> Bytes;
    bool FollowEci = false;  // ECI headers followed whatever the profile
    bool ReadHanzi = false;  // Hanzi segments read whatever the profile
    bool Scaled = false;     // modules of any real size sampled

    // A symbol beyond correction is read again as it stands, and the outcome says so; the
    // designed profile only, as the full one keeps such a read as Unverified itself.
    bool RetryUncorrected = false;
    // The pages of a document, or pictures of a file of several, that are read, from the
    // count it holds and its kind ("PDF"; none for the pictures of a file); throws to refuse.
    std::function<std::vector<int>(const char* kind, int count)> ChoosePages;
    // Told before a load takes memory: `bytes` is what the load takes beside the file's own
    // (for a Document, the renderer's copy of the file); throws to refuse or to wait.
    std::function<void(LoadKind kind, const picture::PictureLoad& load, std::uint64_t bytes)> Admit;
    // True once the read should give up; asked between pages and pictures.
    std::function<bool()> Stop;
    // Told of each document page that holds a symbol, before the next page is drawn.
    std::function<void(const picture::DocumentPage&)> PageRead;
    // Told of each picture of a file of several that gave no symbol: the decoder's error, or
    // none for a size rejection, with the decoder as that read left it.
    std::function<void(int number, const decoder::DecodeError* error,
                       const decoder::ModuleAnalyzeImage& decoder)>
        FrameFailed;
};

// One symbol read, and where: a document's page or a file's picture.
struct PlacedRead {
    decoder::SymbolRead Read;
    int Page = 0;  // from 1; 0 for the one picture of a file or pixels
    // A document's symbol: its corners in the page's own units, and the resolution read at.
    std::optional<decoder::SymbolCorners> PagePosition;
    std::optional<double> Dpi;
};

// Where a read ended.
enum class ReadEnd {
    Read,          // one symbol or more was read
    Rejected,      // the designed profile's size rejection, warned of through the port
    DecodeFailed,  // the decoder's error (Decoding): nothing read, or a symbol not read
    Unreadable,    // the picture or document could not be read (Picture)
    Stopped,       // Stop said so
    NoneRead,      // every page or picture chosen was read, and none gave a symbol
};

// What was read: one picture (or pixels), a document of pages, or a file of several pictures.
enum class FileOf { Picture, Document, Pictures };

struct ReadOutcome {
    ReadEnd End = ReadEnd::Unreadable;
    FileOf Of = FileOf::Picture;
    std::int16_t Result = decoder::kResultRejected;  // the one picture's AnalyzeImage result
    std::vector<PlacedRead> Reads;                   // in page order, each in reading order
    std::vector<decoder::DroppedCandidate> Dropped;  // of the one picture
    std::vector<decoder::LocatorTried> Tried;        // of the one picture
    std::vector<picture::PageDrawing> Drawings;      // of a document's pages
    std::optional<decoder::DecodeError> Decoding;
    std::optional<picture::PictureError> Picture;
    // The page or picture Picture belongs to, from 1; 0 for the file itself. A document's
    // first page that could not be drawn is kept here even when others were read.
    int PictureNumber = 0;
    // The decoder read the file: its context and reading are the file's own.
    bool DecoderRead = false;
    // Some page or picture held three finder patterns lying as a symbol's.
    bool FinderFound = false;
    // Pages or pictures chosen and read, for a file of several.
    int Chosen = 0;
    int PagesRead = 0;
    int Count = 0;
    // What the decoder's error says of the picture (DecodeFailed).
    picture::FailedRead Failure = picture::FailedRead::PictureUnread;
    // Of the pictures of a file: some picture held a symbol that was not read.
    bool SymbolFoundInSome = false;
    // Read with correction and beyond it: read again as it stands.
    bool CorrectionFailed = false;
    // DecodeFailed in the full profile: the symbol damaged beyond correction (or, with
    // correction off, damaged) whose codewords as sampled decode, its text unverified.
    std::optional<decoder::SymbolRead> Unverified;
};

// The decoder's options for a request: the one place a profile becomes a way of reading.
decoder::ReadOptions DecoderOptionsFor(const ReadRequest& request);
// The decoder's options a document's pages are read with, from those its request gives: a
// page is searched whole, by the anywhere locator, whatever locator the request names.
decoder::ReadOptions DocumentOptionsFor(decoder::ReadOptions read);

// Reads files and pixels, one at a time, keeping its decoder between them: a worker owns one.
class Reader {
public:
    Reader() = default;
    // Reads through `decoder`, whose message port shows the size warnings, which Warnings
    // then never holds; `decoder` outlives the reader.
    explicit Reader(decoder::ModuleAnalyzeImage& decoder) : decoder_(&decoder) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // The bytes of a picture or document file.
    ReadOutcome ReadBytes(std::span<const std::uint8_t> bytes, const ReadRequest& request);
    // A document already opened, its chosen pages read as a document file's are; its caller
    // opened it where it can be drawn (an SVG where there is a QGuiApplication).
    ReadOutcome ReadDocument(const picture::PageDocument& document, const ReadRequest& request);
    // A 24-bit BMP as it is, read by the designed reading's loader.
    ReadOutcome ReadBitmap(std::span<const std::uint8_t> bmp, const ReadRequest& request);
    // 8-bit grey rows where they lie.
    ReadOutcome ReadLuminance(const decoder::LuminanceRows& rows, const ReadRequest& request);
    // A picture already loaded: in the full profile a picture of greys as its grey rows, any
    // other as its 24-bit BMP, composited on white.
    ReadOutcome ReadPicture(const QImage& picture, const ReadRequest& request);

    // The decoder of the last read, its context and reading that read's (when DecoderRead).
    const decoder::ModuleAnalyzeImage& Decoder() const { return *decoder_; }
    // The size warnings the designed profile gave in the last read.
    const std::vector<decoder::SizeRejection>& Warnings() const { return port_.Shown; }
    // What the picture loaders keep between files (the decoder's own grids apart).
    std::uint64_t KeptBytes() const { return buffers_.HeldBytes(); }
    // Lets go of the decoder, and what it keeps between files; the next read makes another.
    // An outside decoder is kept.
    void Release() {
        buffers_.Release();
        if (owned_) {
            owned_.reset();
            decoder_ = nullptr;
        }
    }

private:
    decoder::ModuleAnalyzeImage& Start(const ReadRequest& request);
    template <typename Analyze>
    ReadOutcome Run(const ReadRequest& request, Analyze analyze);
    std::int16_t WithRetry(const ReadRequest& request, ReadOutcome& outcome,
                           const std::function<std::int16_t()>& analyze);
    void Picture(std::span<const std::uint8_t> bytes, const ReadRequest& request,
                 ReadOutcome& outcome);
    void Document(std::span<const std::uint8_t> bytes, const ReadRequest& request,
                  ReadOutcome& outcome);
    void Pages(const picture::ReadableDocument& document, const ReadRequest& request,
               ReadOutcome& outcome);
    void Pictures(std::span<const std::uint8_t> bytes, int count, const ReadRequest& request,
                  ReadOutcome& outcome);
    void Collect(std::int16_t result, ReadOutcome& outcome);
    void ReadGrey(const picture::GreyPicture& grey, const ReadRequest& request,
                  ReadOutcome& outcome);
    void ReadRows(const decoder::LuminanceRows& rows, const ReadRequest& request,
                  ReadOutcome& outcome);
    void ReadBmp(std::span<const std::uint8_t> bmp, const ReadRequest& request,
                 ReadOutcome& outcome);
    void ReadRowsPicture(picture::RowsPicture& picture, const ReadRequest& request,
                         ReadOutcome& outcome);

    decoder::RecordingMessageBox port_;
    // What the loaders keep between files, for this reader's pictures.
    picture::PictureBuffers buffers_;
    std::optional<decoder::ModuleAnalyzeImage> owned_;
    decoder::ModuleAnalyzeImage* decoder_ = nullptr;  // owned_'s, or the outside one
};

}  // namespace velmira::library

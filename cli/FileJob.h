#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/FileList.h"
#include "cli/MemoryBudget.h"
#include "cli/Options.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "library/Reading.h"
#include "picture/DocumentReading.h"
#include "picture/PictureError.h"

namespace velmira::cli {

enum class FileStatus { Decoded, UnsupportedMode, Rejected, Error };

// The message of a read whose picture holds nothing that could be taken for a symbol.
inline constexpr std::string_view kNoSymbolFound = "no QR Code symbol found";

// What the symbol's format information said; known only when decoding gave a result.
struct SymbolFacts {
    int Version = 0;
    decoder::ErrorCorrectionLevel EcLevel = decoder::ErrorCorrectionLevel::L;
    int MaskPattern = 0;
    decoder::SymbolType Type = decoder::SymbolType::QrCode;
    int Width = 0;  // modules across and down
    int Height = 0;
};

struct Failure {
    Failure(std::string kind, std::string detail, std::string stage = {})
        : Kind(std::move(kind)), Detail(std::move(detail)), Stage(std::move(stage)) {}

    std::string Kind;    // the decoder's kind name, "file" for an unreadable picture
    std::string Detail;  // led by the decoder stage when there is one
    std::string Stage;   // the decoder stage that failed ("LocateSymbol"), or empty

    // The detail without the stage in the language of the messages, for a person; none for
    // a failure that is told only in English.
    std::optional<std::string> Shown;

    // The detail without the stage that leads it, for a person.
    std::string_view Reason() const {
        if (Shown) return *Shown;
        return Stage.empty() ? std::string_view(Detail)
                             : std::string_view(Detail).substr(Stage.size() + 2);
    }
    // The detail for a person, led by the stage when there is one (for --explain).
    std::string ShownDetail() const {
        return Stage.empty() ? std::string(Reason()) : Stage + ": " + std::string(Reason());
    }
    // What a person is told when the picture was read and no symbol in it was: "no QR Code
    // symbol found" or "a QR Code symbol was found but it is damaged beyond correction".
    // None for a picture that could not be read at all, whose detail says why.
    std::optional<std::string> Message;
    // The plain and --explain reports lead with Message; not under --classic, which reports
    // as the designed reader does.
    bool MessageFirst = false;
};

// One symbol read in the picture: what a single read reports, and where it lies.
struct SymbolOutcome {
    FileStatus Status = FileStatus::Decoded;  // Decoded or UnsupportedMode
    int Result = 1;                           // 1 or -1
    std::string Text;
    std::optional<std::string> ByteEncoding;
    std::optional<long> Eci;
    std::optional<decoder::StructuredAppend> Append;  // the symbol is one part of a message
    SymbolFacts Symbol;
    decoder::IntegrityReport Integrity;
    std::vector<decoder::SegmentRecord> Segments;
    decoder::SamplingKind Sampling = decoder::SamplingKind::Exact;
    std::pair<double, double> ModulePitch;
    decoder::SymbolCorners Corners{};  // top-left, top-right, bottom-right, bottom-left
    int Orientation = 0;               // 0, 90, 180 or 270 degrees clockwise
    bool Reversed = false;             // light modules on dark
    bool Mirrored = false;
    bool CutByEdge = false;  // part of it lies past the picture's edge
    decoder::LocatorKind Locator = decoder::LocatorKind::Exact;
    decoder::ReadState State = decoder::ReadState::Intact;
    // A document's symbol: its page from 1, its corners in the page's own units (PDF points
    // or SVG user units, from the page's top-left corner as shown) and the resolution it was
    // read at, at which Corners and ModulePitch are given. None for a picture.
    std::optional<int> Page;
    std::optional<decoder::SymbolCorners> PagePosition;
    std::optional<double> Dpi;
};

// The outcome of one FILE, as the report shows it.
struct FileOutcome {
    std::string File;
    FileStatus Status = FileStatus::Error;
    std::optional<int> Result;                // 1, -1 or 0; none after a failure
    std::optional<std::string> Text;          // DecodedText for a result of 1 or -1
    std::optional<std::string> ByteEncoding;  // what the byte segments were read in, or "mixed"
    std::optional<long> Eci;                  // the unknown ECI designator decoding stopped at
    std::optional<SymbolFacts> Symbol;
    std::optional<decoder::SizeRejection> Rejected;  // the warning the decoder gave
    std::optional<Failure> Error;
    // The integrity check, when the codewords were read; the segments decoded.
    std::optional<decoder::IntegrityReport> Integrity;
    std::vector<decoder::SegmentRecord> Segments;
    // Why the annotated picture was not written: in English, and in the language of the
    // messages.
    std::optional<std::string> AnnotationError;
    std::string AnnotationErrorShown;
    decoder::SamplingKind Sampling = decoder::SamplingKind::Exact;
    std::optional<std::pair<double, double>> ModulePitch;  // x and y, for a read that found a grid
    // Every symbol read, in reading order (top to bottom, then left to right); the fields
    // above describe the first. Empty when nothing was read.
    std::vector<SymbolOutcome> Symbols;
    std::vector<decoder::DroppedCandidate> Dropped;  // the anywhere locator's, with the reason
    std::vector<decoder::LocatorTried> Tried;        // each locator that read nothing, and why
    std::vector<picture::PageDrawing> Drawings;      // how each page of a document was drawn
    // The picture was read and held nothing that could be taken for a symbol: no box of dark
    // pixels of a symbol's size where the exact locator looks, no three finder patterns
    // lying as a symbol's where the anywhere locator does.
    bool NothingFound = false;
    // What verifying the first symbol found; of a failed read, Damaged where a symbol damaged
    // beyond correction (or, with --no-correct, damaged) decoded as it was sampled, whose text
    // is then UnverifiedText, never Text. None for a read that got no such symbol.
    std::optional<decoder::ReadState> State;
    std::optional<std::string> UnverifiedText;

    bool Succeeded() const {
        return Status == FileStatus::Decoded || Status == FileStatus::UnsupportedMode;
    }
    // Read with --correct: a read that decoded had every damaged block and the format
    // information corrected, as the decoder refuses anything less.
    bool Corrected = false;

    // Succeeded, and every symbol's text the symbol's own: its codewords and format information
    // as the symbol holds them, or as --correct mended them.
    bool Intact() const {
        const auto own = [&](const decoder::IntegrityReport& r) {
            return r.Intact || (Corrected && r.Checked);
        };
        return Succeeded() && Integrity && own(*Integrity) &&
               std::ranges::all_of(Symbols,
                                   [&](const SymbolOutcome& s) { return own(s.Integrity); });
    }
    // Intact, and every symbol read to its end, for --strict.
    bool Trusted() const {
        return Intact() && Status == FileStatus::Decoded &&
               std::ranges::all_of(
                   Symbols, [](const SymbolOutcome& s) { return s.Status == FileStatus::Decoded; });
    }
};

// What one FILE brings to its decoder beside its name, and what the batch shares with it.
struct JobInput {
    std::span<const std::uint8_t> Stdin;  // what standard input held, for a FILE of "-"
    bool Found = false;  // met in a directory walk: read only while it is a regular file
    MemoryBudget* Budget = nullptr;    // shared by the workers; none: no limit but the file's
    const InputSet* Inputs = nullptr;  // the files read, which no annotation may replace
};

// The most bytes of one file or stream that are read under `budget` (none: no budget).
std::uint64_t ReadLimit(const MemoryBudget* budget);

// A FILE that could not be read: its reason in English and in the language of the messages.
Failure FileFailure(const picture::PictureError& error);

// The bytes of a file or stream as read, in pages of their own that grow in place: a stream
// of unknown length is never copied to a larger buffer, so it takes its own length of memory
// and no more, at every moment.
class FileBytes {
public:
    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    ~FileBytes();

    std::span<const std::uint8_t> View() const { return {data_, size_}; }
    std::size_t Size() const { return size_; }
    // Room for `bytes` in all; throws picture::PictureError when the system has none.
    void Reserve(std::size_t bytes);
    void Append(const std::uint8_t* bytes, std::size_t count);

private:
    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0;
};

// Every byte of the stream `fd` up to `limit`, `charge` told of the bytes in all before each
// chunk is kept (it throws to stop); throws picture::PictureError when reading fails or the
// stream goes on past the limit.
FileBytes ReadAll(int fd, std::uint64_t limit,
                  const std::function<void(std::uint64_t bytes)>& charge = {});

// One decoder and its message port: each worker thread owns one and runs its files through it.
class FileDecoder {
public:
    // What the pictures of a file of several that gave no symbol said: the first message
    // beside "no symbol found", and whether every one found nothing.
    struct PicturesFailed {
        std::optional<std::string> Found;
        bool Nothing = true;
    };

    // `options` (--direct, --annotate and how the decoder reads) outlive the decoder.
    explicit FileDecoder(const Options& options)
        : options_(options), request_(cli::RequestFor(options.Chosen)) {}

    FileOutcome Decode(const std::string& file, const JobInput& input);

private:
    FileOutcome DecodeHeld(const std::string& file, const JobInput& input,
                           MemoryBudget::Hold& hold);
    // The file's bytes, charged to `hold` before they are read: a regular file's length at
    // once, a stream's chunk by chunk, in the waiting place.
    FileBytes ReadFile(const std::string& path, const JobInput& input, MemoryBudget::Hold& hold);
    // Makes `hold` hold `cost`; false when the budget can never give it. A file that would
    // have to wait while holding, with another in the waiting place, is read again from the
    // start once it has the whole of `cost`.
    bool Charge(const JobInput& input, MemoryBudget::Hold& hold, std::uint64_t cost);
    // A picture as an error names it: English with %1, %2, ... and the numbers that fill them.
    struct PictureName {
        std::string Text;
        std::vector<std::string> Args;
    };
    // The entry's request for the file: its pages, its deadline, and each load charged to
    // `hold` with the file's own bytes; a document's pages annotated into `outcome` as read.
    library::ReadRequest RequestFor(FileOutcome& outcome, std::span<const std::uint8_t> bytes,
                                    const JobInput& input, MemoryBudget::Hold& hold,
                                    PicturesFailed& failed);
    // Fills `outcome` with what the entry read of the file.
    void FillIn(FileOutcome& outcome, const library::ReadOutcome& read, const JobInput& input,
                const PicturesFailed& failed);
    // Fills `outcome` for a document whose pages gave no symbol, or a file of pictures none
    // of which did.
    void NoneRead(FileOutcome& outcome, const library::ReadOutcome& read,
                  const PicturesFailed& failed) const;
    // The pages of `count` that --pages chooses: of a document of `kind` ("PDF"), or of the
    // pictures of a file for none; an error when it chooses none or more than are read at once.
    std::vector<int> PagesToRead(const char* kind, int count) const;
    // Fills `outcome` for a file of pages none of which held a symbol that was read.
    void NoSymbolRead(FileOutcome& outcome, bool found, const std::string& detail,
                      const std::string& message, bool nothing) const;
    // Takes `cost` bytes of the budget for the file, what it holds already included; `what`
    // names the picture in the error when it alone needs more than the budget.
    void Take(const JobInput& input, MemoryBudget::Hold& hold, std::uint64_t cost,
              PictureName what);
    // What the read found beyond its text: integrity, segments, the annotated picture.
    // The reads of the picture, each copied into its symbol's outcome and the first into the
    // file's own fields; the picture annotated when asked.
    void CollectReads(FileOutcome& outcome, const library::ReadOutcome& read,
                      const JobInput& input);
    // What a read that failed after its codewords were checked leaves of the exact locator's
    // symbol in the designed record.
    void CollectFailedRead(FileOutcome& outcome, const JobInput& input);
    // What the reader keeps between files, as the budget counts it.
    std::uint64_t KeptByReader() const;
    // Before a file's first charge of `cost` bytes (0 for a stream): the reader keeps what it
    // kept only where that and `cost` fit in the budget at once, without waiting.
    void KeepOnlyWhereItFits(const JobInput& input, MemoryBudget::Hold& hold, std::uint64_t cost);
    // Lets the reader go of what it keeps, and the budget of counting it.
    void LetGoOfKept();
    // Whether the file being decoded has run out of time.
    bool PastDeadline() const {
        return deadline_ && std::chrono::steady_clock::now() >= *deadline_;
    }

    const Options& options_;
    const library::ReadRequest request_;
    // Its decoder made on first use, so that a decoder that cannot start fails its file, not
    // the run; it keeps the size warning instead of showing it, so the report can print it
    // with its file.
    library::Reader reader_;
    std::uint64_t heldBytes_ = 0;  // what the file being decoded holds of the budget
    // What the reader keeps between files, its buffers and the decoder's grids for the most
    // pixels it was sized for, held beside each file's own bytes while the file is decoded.
    std::uint64_t keptPixels_ = 0;
    std::uint64_t keptBytes_ = 0;
    // When the file being decoded is given up; none under --timeout 0.
    std::optional<std::chrono::steady_clock::time_point> deadline_;
    std::uint64_t readBytes_ = 0;  // of which its own bytes as read (none for standard input)
};

}  // namespace velmira::cli

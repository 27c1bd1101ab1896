#include "cli/FileJob.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Annotation.h"
#include "cli/Messages.h"
#include "decoder/DecodeError.h"
#include "decoder/support/FileDescriptor.h"
#include "picture/FailedRead.h"
#include "picture/QtProcess.h"
#include "picture/QtRoad.h"
namespace velmira::cli {

namespace {

Failure FailureOf(const decoder::DecodeError& error) {
    const std::string stage(decoder::StageName(error.Stage()));
    std::string detail = error.Detail();
    if (!stage.empty()) detail = stage + ": " + detail;
    Failure failure(std::string(decoder::KindName(error.Kind())), std::move(detail), stage);
    failure.Shown = Told(error);
    return failure;
}

// What a person is told when a picture was read but no symbol in it was.
std::optional<std::string> MessageOf(const decoder::DecodeError& error,
                                     const decoder::ModuleAnalyzeImage& decoder,
                                     const decoder::ReadOptions& read) {
    switch (picture::ClassifyFailedRead(error, decoder, read)) {
        case picture::FailedRead::PictureUnread:
            return std::nullopt;
        case picture::FailedRead::NothingFound:
            return std::string(kNoSymbolFound);
        case picture::FailedRead::SymbolFound:
            break;
    }
    // The exact locator's symbol, as the designed stages left it.
    const decoder::IntegrityReport& r = decoder.Context().Integrity;
    if (r.Checked && r.Intact) return "a QR Code symbol was found but its data cannot be decoded";
    // Read as it stands, a symbol within its correction may stop anywhere after its check.
    if (r.Checked && r.DamagedCodewords && !read.Correct) {
        return "a QR Code symbol was found but it is damaged; --correct may read it";
    }
    return "a QR Code symbol was found but it is damaged beyond correction";
}

SymbolOutcome SymbolOutcomeOf(const decoder::SymbolRead& read) {
    SymbolOutcome s;
    s.Status =
        read.Result == decoder::kResultDecoded ? FileStatus::Decoded : FileStatus::UnsupportedMode;
    s.Result = read.Result;
    s.Text = read.DecodedText;
    if (const auto name = read.BytesReadIn.Name()) s.ByteEncoding = std::string(*name);
    s.Eci = read.UnknownEci;
    s.Append = read.Append;
    s.Symbol = SymbolFacts{read.Version, read.EcLevel, read.MaskPattern,
                           read.Type,    read.Width,   read.Height};
    s.Integrity = read.Integrity;
    s.Segments = read.Segments;
    s.Sampling = read.Sampling;
    s.ModulePitch = {read.ModulePitchX, read.ModulePitchY};
    s.Corners = read.Corners;
    s.Orientation = read.Orientation;
    s.Reversed = read.Reversed;
    s.Mirrored = read.Mirrored;
    s.CutByEdge = read.CutByEdge;
    s.Locator = read.Locator;
    s.State = read.State;
    return s;
}

// The file's own fields describe its first symbol, as for a picture of one.
void DescribeFirstSymbol(FileOutcome& outcome) {
    const SymbolOutcome& first = outcome.Symbols.front();
    outcome.Status = first.Status;
    outcome.Result = first.Result;
    outcome.Text = first.Text;
    outcome.ByteEncoding = first.ByteEncoding;
    outcome.Eci = first.Eci;
    outcome.Symbol = first.Symbol;
    outcome.Integrity = first.Integrity;
    outcome.Segments = first.Segments;
    outcome.Sampling = first.Sampling;
    outcome.ModulePitch = first.ModulePitch;
    outcome.State = first.State;
}

// A 24-bit BMP takes at least 3 bytes a pixel, so its length bounds the decoder's pixels.
constexpr std::uint64_t kBmpBytesPerPixel = 3;
// After a picture this large the decoder is made afresh, so that what it keeps between files
// (the last PixelMask) goes back with the picture's share of the budget.
constexpr std::uint64_t kKeptDecoderBytes = std::uint64_t{64} << 20;

[[noreturn]] void FileError(std::string text, std::vector<std::string> args = {},
                            int systemError = 0) {
    throw picture::PictureError(std::move(text), std::move(args), systemError);
}

// A file's error that ends by naming the limit it went past.
[[noreturn]] void OverLimit(std::string text, std::vector<std::string> args, std::uint64_t limit) {
    if (limit == kLargestPictureFile) {
        text += "; no picture file over 1 GiB is read";
    } else {
        text += "; the memory limit is %" + std::to_string(args.size() + 1) + " bytes";
        args.push_back(Grouped(limit));
    }
    FileError(std::move(text), std::move(args));
}

// The failure of a file read through one of its pages or pictures, which leads its reason in
// either language: `where` is "page %1: %2" or "picture %1: %2".
Failure FailureIn(const char* where, int number, const picture::PictureError& error) {
    const std::string at = std::to_string(number);
    Failure failure = FileFailure(error);
    failure.Detail = decoder::FillIn(where, std::array<std::string_view, 2>{at, failure.Detail});
    failure.Shown = Tr("File", where, {at, *failure.Shown});
    return failure;
}

// Why the annotated picture was not written, in English and in the language of the messages.
void AnnotationFailed(FileOutcome& outcome, const std::exception& error) {
    outcome.AnnotationError = error.what();
    const auto* reason = dynamic_cast<const picture::PictureError*>(&error);
    outcome.AnnotationErrorShown = reason ? Told(*reason) : error.what();
}

// Appends to an error's English text what the budget can give a file: its limit, and what
// standard input, read once and kept for every FILE of '-', holds of it.
void NameBudget(std::string& text, std::vector<std::string>& args, MemoryBudget& budget) {
    text += "; the memory limit is %" + std::to_string(args.size() + 1) + " bytes";
    args.push_back(Grouped(budget.Limit()));
    if (const std::uint64_t kept = budget.Kept()) {
        text += ", %" + std::to_string(args.size() + 1) + " of them held by standard input";
        args.push_back(Grouped(kept));
    }
}

// A file that would wait for budget while holding some, while another waits so: it gives back
// what it holds and is read again from the start once it has `Bytes`.
struct BudgetShort {
    std::uint64_t Bytes;
};

// How much of a stream is read at a time, and charged before it is kept.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

}  // namespace

void FileDecoder::CollectReads(FileOutcome& outcome, const library::ReadOutcome& read,
                               const JobInput& input) {
    for (const library::PlacedRead& placed : read.Reads)
        outcome.Symbols.push_back(SymbolOutcomeOf(placed.Read));
    outcome.Dropped = read.Dropped;
    outcome.Tried = read.Tried;
    if (outcome.Symbols.empty()) return;
    DescribeFirstSymbol(outcome);
    const decoder::SymbolRead& first = read.Reads.front().Read;
    if (options_.AnnotateDir.empty() || !first.Integrity.Checked) return;
    try {
        // A symbol the anywhere locator read lies somewhere on a page, perhaps beside
        // others: the page is drawn with each of them. The exact locator's one symbol
        // fills its picture, and is drawn alone.
        const decoder::PictureReading& reading = reader_.Decoder().Reading();
        const bool onPage = std::ranges::any_of(reading.Reads, [](const decoder::SymbolRead& r) {
            return r.Locator == decoder::LocatorKind::Anywhere;
        });
        if (onPage) {
            WritePageAnnotation(reading.Luminance, reading.Reads, options_.AnnotateDir,
                                outcome.File, input.Inputs);
        } else {
            WriteAnnotation(first.Version, first.Integrity, first.SampledModules,
                            options_.AnnotateDir, outcome.File, input.Inputs);
        }
    } catch (const std::exception& error) {
        AnnotationFailed(outcome, error);
    }
}

void FileDecoder::CollectFailedRead(FileOutcome& outcome, const JobInput& input) {
    const decoder::DecodeContext& context = reader_.Decoder().Context();
    outcome.Segments = context.Segments;
    if (!context.Integrity.Checked) return;
    outcome.ModulePitch = std::pair{context.ModulePitchX, context.ModulePitchY};
    outcome.Integrity = context.Integrity;
    if (options_.AnnotateDir.empty()) return;
    try {
        WriteAnnotation(context.Version.Value(), context.Integrity, context.SampledModules,
                        options_.AnnotateDir, outcome.File, input.Inputs);
    } catch (const std::exception& error) {
        AnnotationFailed(outcome, error);
    }
}

Failure FileFailure(const picture::PictureError& error) {
    Failure failure(std::string(decoder::KindName(decoder::DecodeErrorKind::File)), error.what());
    failure.Shown = Told(error);
    return failure;
}

std::uint64_t ReadLimit(const MemoryBudget* budget) {
    return budget ? std::min(kLargestPictureFile, budget->Limit()) : kLargestPictureFile;
}

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
    if (this != &other) {
        if (data_) ::munmap(data_, mapped_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

FileBytes::~FileBytes() {
    if (data_) ::munmap(data_, mapped_);
}

// Anonymous pages, moved rather than copied as they grow: a page takes memory only once it is
// written.
void FileBytes::Reserve(std::size_t bytes) {
    if (bytes <= mapped_) return;
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t wanted = (std::max(bytes, mapped_ * 2) + page - 1) / page * page;
    void* grown =
        data_ ? ::mremap(data_, mapped_, wanted, MREMAP_MAYMOVE)
              : ::mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) FileError("cannot read the file: %1", {}, errno);
    data_ = static_cast<std::uint8_t*>(grown);
    mapped_ = wanted;
}

void FileBytes::Append(const std::uint8_t* bytes, std::size_t count) {
    Reserve(size_ + count);
    std::memcpy(data_ + size_, bytes, count);
    size_ += count;
}

FileBytes ReadAll(int fd, std::uint64_t limit,
                  const std::function<void(std::uint64_t bytes)>& charge) {
    FileBytes bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.Reserve(
            static_cast<std::size_t>(std::min(static_cast<std::uint64_t>(st.st_size), limit)));
    }
    std::uint8_t chunk[kReadChunk];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) FileError("cannot read the file: %1", {}, errno);
        if (got == 0) return bytes;
        const std::uint64_t total = bytes.Size() + static_cast<std::uint64_t>(got);
        if (total > limit) {
            OverLimit("the data goes on past %1 bytes", {Grouped(limit)}, limit);
        }
        if (charge) charge(total);
        bytes.Append(chunk, static_cast<std::size_t>(got));
    }
}

// Read here rather than through Qt: Qt turns a file name into Unicode text, and a name that is
// not valid UTF-8 would no longer open. A file met in a directory walk is opened without
// waiting (a FIFO put in its place must not block the run) and read only while it is still a
// regular file; one named by the user may be a FIFO or a device, read like standard input.
FileBytes FileDecoder::ReadFile(const std::string& path, const JobInput& input,
                                MemoryBudget::Hold& hold) {
    const std::uint64_t limit = ReadLimit(input.Budget);
    const decoder::FileDescriptor file(
        ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (input.Found ? O_NONBLOCK : 0)));
    if (file.Get() < 0) FileError("cannot open the file: %1", {}, errno);
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) FileError("cannot examine the file: %1", {}, errno);
    if (S_ISDIR(st.st_mode)) FileError("cannot read the file: %1", {}, EISDIR);
    if (input.Found && !S_ISREG(st.st_mode)) FileError("no longer a regular file");
    const auto length = static_cast<std::uint64_t>(st.st_size);
    if (S_ISREG(st.st_mode) && length > limit) {
        OverLimit("the file holds %1 bytes", {Grouped(length)}, limit);
    }
    // A regular file is charged its length before a byte is read; a stream, which cannot be
    // read again, waits for the waiting place and is charged as it grows.
    KeepOnlyWhereItFits(input, hold, S_ISREG(st.st_mode) ? length : 0);
    if (S_ISREG(st.st_mode) && !Charge(input, hold, length)) {
        std::string text = "the file holds %1 bytes";
        std::vector<std::string> args{Grouped(length)};
        NameBudget(text, args, *input.Budget);
        FileError(std::move(text), std::move(args));
    }
    if (!S_ISREG(st.st_mode) && input.Budget) {
        const picture::OutsideQt waiting;
        input.Budget->TakePlace(hold);
    }
    FileBytes bytes = ReadAll(file.Get(), limit, [&](std::uint64_t total) {
        if (!Charge(input, hold, total)) {
            std::string text = "the data goes on past %1 bytes";
            std::vector<std::string> args{Grouped(input.Budget->Limit() - input.Budget->Kept())};
            NameBudget(text, args, *input.Budget);
            FileError(std::move(text), std::move(args));
        }
    });
    readBytes_ = bytes.Size();
    return bytes;
}

bool FileDecoder::Charge(const JobInput& input, MemoryBudget::Hold& hold, std::uint64_t cost) {
    if (!input.Budget) return true;
    heldBytes_ = std::max(heldBytes_, cost);
    // The memory may be held by a worker that waits for the application this worker's share
    // of Qt keeps from being made: no share is held while the budget is waited for.
    const picture::OutsideQt waiting;
    // What the reader kept from earlier files is held beside the file's own, which may grow
    // it. Where the two never fit, the file is read again from the start without it.
    switch (input.Budget->Grow(hold, keptBytes_ + cost)) {
        case MemoryBudget::Growth::Grown:
            return true;
        case MemoryBudget::Growth::NeverFits:
            if (keptBytes_ > 0) break;
            return false;
        case MemoryBudget::Growth::WouldWaitHolding:
            break;
    }
    throw BudgetShort{cost};
}

void FileDecoder::Take(const JobInput& input, MemoryBudget::Hold& hold, std::uint64_t cost,
                       PictureName what) {
    if (!Charge(input, hold, cost)) {
        what.Text += " needs about %" + std::to_string(what.Args.size() + 1) + " bytes to decode";
        what.Args.push_back(Grouped(cost));
        NameBudget(what.Text, what.Args, *input.Budget);
        FileError(std::move(what.Text), std::move(what.Args));
    }
}

library::ReadRequest FileDecoder::RequestFor(FileOutcome& outcome,
                                             std::span<const std::uint8_t> bytes,
                                             const JobInput& input, MemoryBudget::Hold& hold,
                                             PicturesFailed& failed) {
    library::ReadRequest request = request_;
    const std::uint64_t fileBytes = bytes.size();
    // The file's bytes stay in memory through the decoding, so they count with the picture
    // (standard input's are held for the whole batch); a document's, in the renderer's copy
    // and its reading of it, too.
    const auto named = [](const char* text, const picture::PictureLoad& load) {
        return PictureName{text,
                           {Grouped(static_cast<std::uint64_t>(load.Width)),
                            Grouped(static_cast<std::uint64_t>(load.Height))}};
    };
    request.Admit = [&, fileBytes, named, documentBytes = std::uint64_t{0}](
                        library::LoadKind kind, const picture::PictureLoad& load,
                        std::uint64_t cost) mutable {
        // The decoder keeps its grids (its mask, grey levels and lists) for the next file.
        keptPixels_ = std::max(keptPixels_, load.Pixels);
        switch (kind) {
            case library::LoadKind::Picture:
                Take(input, hold, readBytes_ + cost,
                     load.Width == 0 ? PictureName{"a picture whose header gives no size", {}}
                                     : named("the picture of %1 × %2 px", load));
                return;
            case library::LoadKind::Document:
                documentBytes = readBytes_ + cost;
                Take(input, hold, documentBytes,
                     {"the document of %1 bytes", {Grouped(fileBytes)}});
                return;
            case library::LoadKind::Page:
                Take(input, hold, documentBytes + cost, named("a page of %1 × %2 px", load));
                return;
            case library::LoadKind::Frame:
                Take(input, hold, fileBytes + cost, named("a picture of %1 × %2 px", load));
                return;
        }
    };
    request.ChoosePages = [this](const char* kind, int count) { return PagesToRead(kind, count); };
    request.Stop = [this] { return PastDeadline(); };
    if (!options_.AnnotateDir.empty()) {
        request.PageRead = [&](const picture::DocumentPage& page) {
            if (outcome.AnnotationError) return;
            try {
                const decoder::Grid2D<std::uint8_t> levels =
                    picture::QtRoadForReading().GreyLevels(page.Picture);
                WritePageAnnotation(levels, page.Symbols, options_.AnnotateDir, outcome.File,
                                    input.Inputs, page.Page);
            } catch (const std::exception& error) {
                AnnotationFailed(outcome, error);
            }
        };
    }
    request.FrameFailed = [&](int, const decoder::DecodeError* error,
                              const decoder::ModuleAnalyzeImage& decoder) {
        if (!error) {
            failed.Nothing = failed.Nothing && !decoder.Reading().FinderFound;
            return;
        }
        const std::optional<std::string> said = MessageOf(*error, decoder, options_.Read);
        if (!said || *said != kNoSymbolFound) failed.Nothing = false;
        if (said && *said != kNoSymbolFound && !failed.Found) failed.Found = said;
    };
    return request;
}

void FileDecoder::NoneRead(FileOutcome& outcome, const library::ReadOutcome& read,
                           const PicturesFailed& failed) const {
    if (read.Of == library::FileOf::Document) {
        const std::string message =
            read.FinderFound ? "a QR Code symbol was found but it is damaged beyond correction"
                             : std::string(kNoSymbolFound);
        // Nothing there: every chosen page was drawn and none held finders lying as a symbol's.
        NoSymbolRead(outcome, read.FinderFound,
                     "ReadDocument: " + message + " on " +
                         Grouped(static_cast<std::uint64_t>(read.PagesRead)) + " of " +
                         Grouped(static_cast<std::uint64_t>(read.Chosen)) + " pages",
                     message, !read.FinderFound && !read.Picture);
        return;
    }
    const std::string message = failed.Found.value_or(std::string(kNoSymbolFound));
    NoSymbolRead(outcome, failed.Found.has_value(),
                 "ReadPictures: " + message + " in " +
                     Grouped(static_cast<std::uint64_t>(read.Chosen)) + " of " +
                     Grouped(static_cast<std::uint64_t>(read.Count)) + " pictures",
                 message, failed.Nothing);
}

void FileDecoder::FillIn(FileOutcome& outcome, const library::ReadOutcome& read,
                         const JobInput& input, const PicturesFailed& failed) {
    // A document's pages are searched by the anywhere locator alone.
    if (read.Of == library::FileOf::Document) outcome.Sampling = decoder::SamplingKind::Anywhere;
    switch (read.End) {
        case library::ReadEnd::Read:
            if (read.Of == library::FileOf::Picture) {
                outcome.Result = read.Result;
                outcome.Status = read.Result == decoder::kResultDecoded
                                     ? FileStatus::Decoded
                                     : FileStatus::UnsupportedMode;
                CollectReads(outcome, read, input);
                return;
            }
            outcome.Drawings = read.Drawings;
            for (const library::PlacedRead& placed : read.Reads) {
                SymbolOutcome symbol = SymbolOutcomeOf(placed.Read);
                symbol.Page = placed.Page;
                symbol.PagePosition = placed.PagePosition;
                symbol.Dpi = placed.Dpi;
                outcome.Symbols.push_back(std::move(symbol));
            }
            DescribeFirstSymbol(outcome);
            return;
        case library::ReadEnd::Rejected:
            outcome.Result = read.Result;
            outcome.Status = FileStatus::Rejected;
            // The decoder warns once for the read it rejects.
            outcome.Rejected =
                reader_.Warnings().empty() ? decoder::SizeRejection{} : reader_.Warnings().back();
            // The box of the dark pixels is no symbol's; where the anywhere locator looked
            // too, it found no finder patterns lying as a symbol's either.
            outcome.NothingFound = !read.FinderFound;
            return;
        case library::ReadEnd::NoneRead:
            outcome.Drawings = read.Drawings;
            NoneRead(outcome, read, failed);
            return;
        case library::ReadEnd::Stopped:
            outcome.Error = FileFailure(
                picture::PictureError("gave up after %1 s", {Grouped(options_.Timeout)}));
            return;
        case library::ReadEnd::Unreadable:
            outcome.Drawings = read.Drawings;
            if (read.PictureNumber == 0) {
                outcome.Error = FileFailure(*read.Picture);
            } else {
                outcome.Error = FailureIn(
                    read.Of == library::FileOf::Document ? "page %1: %2" : "picture %1: %2",
                    read.PictureNumber, *read.Picture);
            }
            return;
        case library::ReadEnd::DecodeFailed:
            break;
    }
    const decoder::DecodeError& error = *read.Decoding;
    outcome.Error = FailureOf(error);
    // A picture refused before the decoder read it (too wide, from its header) finds the
    // decoder's context as the last file left it: nothing in it is this file's.
    if (!read.DecoderRead) return;
    outcome.Error->Message = MessageOf(error, reader_.Decoder(), options_.Read);
    outcome.NothingFound = read.Failure == picture::FailedRead::NothingFound;
    outcome.Error->MessageFirst =
        options_.Chosen.Profile != decoder::ReadOptions::Profile::Designed;
    outcome.Dropped = read.Dropped;
    outcome.Tried = read.Tried;
    // A read may fail after its codewords were checked (a damaged symbol under --correct, a
    // segment short of bits): the check still tells what the symbol holds.
    CollectFailedRead(outcome, input);
    if (read.Unverified) {
        // Its text, and the segments that carry it, only under a key of its own.
        outcome.State = decoder::ReadState::Damaged;
        outcome.UnverifiedText = read.Unverified->UnverifiedText;
        outcome.Segments.clear();
        if (!outcome.Integrity) {
            outcome.Integrity = read.Unverified->Integrity;
            outcome.ModulePitch =
                std::pair{read.Unverified->ModulePitchX, read.Unverified->ModulePitchY};
        }
        outcome.Symbol = SymbolFacts{read.Unverified->Version, read.Unverified->EcLevel,
                                     read.Unverified->MaskPattern};
    }
}

std::vector<int> FileDecoder::PagesToRead(const char* kind, int count) const {
    const std::vector<int> pages = ChosenPages(options_.Pages, count);
    const std::string counted = Grouped(static_cast<std::uint64_t>(count));
    const std::string most = Grouped(picture::kMostDocumentPages);
    // A document's kind ("PDF") leads its texts; the pictures of a file are the file's.
    const auto refuse = [&](const char* ofDocument, const char* ofFile,
                            std::vector<std::string> args) {
        if (kind) args.insert(args.begin(), kind);
        FileError(kind ? ofDocument : ofFile, std::move(args));
    };
    if (pages.empty()) {
        if (count == 1) {
            refuse("the %1 has %2 page; --pages chooses none of them",
                   "the file holds %1 picture; --pages chooses none of them", {counted});
        }
        refuse("the %1 has %2 pages; --pages chooses none of them",
               "the file holds %1 pictures; --pages chooses none of them", {counted});
    }
    if (pages.size() > static_cast<std::size_t>(picture::kMostDocumentPages)) {
        if (options_.Pages.empty()) {
            refuse("the %1 has %2 pages, more than the %3 read at once; choose some with --pages",
                   "the file holds %1 pictures, more than the %2 read at once; choose some with "
                   "--pages",
                   {counted, most});
        }
        refuse(
            "the %1 has %2 pages and --pages chooses %3 of them, more than the %4 read at "
            "once; choose fewer",
            "the file holds %1 pictures and --pages chooses %2 of them, more than the %3 read "
            "at once; choose fewer",
            {counted, Grouped(pages.size()), most});
    }
    return pages;
}

void FileDecoder::NoSymbolRead(FileOutcome& outcome, bool found, const std::string& detail,
                               const std::string& message, bool nothing) const {
    const decoder::DecodeErrorKind kind =
        found ? decoder::DecodeErrorKind::Damaged : decoder::DecodeErrorKind::NoFinder;
    outcome.Error = Failure{std::string(decoder::KindName(kind)), detail};
    outcome.Error->Message = message;
    outcome.Error->MessageFirst =
        options_.Chosen.Profile != decoder::ReadOptions::Profile::Designed;
    outcome.NothingFound = nothing;
}

FileOutcome FileDecoder::Decode(const std::string& file, const JobInput& input) {
    MemoryBudget::Hold hold;
    heldBytes_ = 0;
    keptBytes_ = KeptByReader();
    deadline_.reset();
    if (options_.Timeout > 0)
        deadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(options_.Timeout);
    FileOutcome outcome;
    for (;;) {
        try {
            outcome = DecodeHeld(file, input, hold);
            break;
        } catch (const BudgetShort& shortOf) {
            // Waiting with nothing held, no file waits on another: read again from the start
            // once the whole of what it needs is free. Should it never fit, the read says so
            // where it asks for it.
            hold = MemoryBudget::Hold();
            // What the reader kept is no longer held: it goes too.
            LetGoOfKept();
            (void)input.Budget->Grow(hold, shortOf.Bytes);
        }
    }
    if (heldBytes_ > kKeptDecoderBytes) LetGoOfKept();
    return outcome;
}

std::uint64_t FileDecoder::KeptByReader() const {
    return reader_.KeptBytes() + keptPixels_ * (picture::kDecoderBytesPerPixel + 1);
}

void FileDecoder::KeepOnlyWhereItFits(const JobInput& input, MemoryBudget::Hold& hold,
                                      std::uint64_t cost) {
    // A file waits for the budget holding nothing; the memory its reader keeps, which nothing
    // would hold while it waits, goes first. A stream cannot be charged ahead of its bytes.
    if (keptBytes_ == 0 || !input.Budget) return;
    if (cost == 0 || !input.Budget->GrowNow(hold, keptBytes_ + cost)) LetGoOfKept();
}

void FileDecoder::LetGoOfKept() {
    reader_.Release();
    keptPixels_ = 0;
    keptBytes_ = 0;
}

FileOutcome FileDecoder::DecodeHeld(const std::string& file, const JobInput& input,
                                    MemoryBudget::Hold& hold) {
    FileOutcome outcome;
    outcome.File = file;
    outcome.Sampling = options_.Read.Sampler == decoder::Sampling::Scaled
                           ? decoder::SamplingKind::Scaled
                           : decoder::SamplingKind::Exact;
    outcome.Corrected = options_.Read.Correct;
    try {
        readBytes_ = 0;
        FileBytes fileBytes;
        if (file != "-") fileBytes = ReadFile(file, input, hold);
        if (file == "-") KeepOnlyWhereItFits(input, hold, 0);
        const std::span<const std::uint8_t> bytes = file == "-" ? input.Stdin : fileBytes.View();
        if (bytes.empty()) FileError("the file is empty");
        PicturesFailed failed;
        const library::ReadRequest request = RequestFor(outcome, bytes, input, hold, failed);
        if (options_.Direct) {
            const std::uint64_t fileBytesHeld = bytes.size();
            Take(input, hold,
                 readBytes_ + fileBytesHeld / kBmpBytesPerPixel * picture::kDecoderBytesPerPixel,
                 {"the bitmap of %1 bytes", {Grouped(fileBytesHeld)}});
            FillIn(outcome, reader_.ReadBitmap(bytes, request), input, failed);
        } else {
            FillIn(outcome, reader_.ReadBytes(bytes, request), input, failed);
        }
    } catch (const decoder::DecodeError& error) {
        // A decoder that cannot start.
        outcome.Error = FailureOf(error);
    } catch (const picture::ReadStopped&) {
        outcome.Error =
            FileFailure(picture::PictureError("gave up after %1 s", {Grouped(options_.Timeout)}));
    } catch (const picture::PictureError& error) {
        outcome.Error = FileFailure(error);
    } catch (const std::exception& error) {
        // Not the decoder's own failure (memory, the system's iconv): still this file's alone.
        outcome.Error = Failure{"internal", error.what()};
    }
    return outcome;
}

}  // namespace velmira::cli

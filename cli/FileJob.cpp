#include "cli/FileJob.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Annotation.h"
#include "cli/Messages.h"
#include "decoder/DecodeError.h"
#include "picture/DocumentReading.h"
#include "picture/DocumentSignature.h"
#include "picture/FailedRead.h"
#include "picture/PictureSignature.h"
#include "picture/PngPicture.h"
#include "picture/QtPicture.h"

namespace velmira::cli {

namespace {

Failure FailureOf(const decoder::DecodeError& error) {
    std::string detail = error.Detail();
    if (!error.Stage().empty()) detail = error.Stage() + ": " + detail;
    Failure failure(std::string(decoder::KindName(error.Kind())), std::move(detail), error.Stage());
    failure.Shown = Told(error);
    return failure;
}

// What a person is told when a picture was read but no symbol in it was.
std::optional<std::string> MessageOf(const decoder::DecodeError& error,
                                     const decoder::DecodeContext& context,
                                     const decoder::ReadOptions& read) {
    switch (picture::ClassifyFailedRead(error, context, read)) {
        case picture::FailedRead::PictureUnread:
            return std::nullopt;
        case picture::FailedRead::NothingFound:
            return std::string(kNoSymbolFound);
        case picture::FailedRead::SymbolFound:
            break;
    }
    const decoder::IntegrityReport& r = context.Integrity;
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
    s.Symbol = SymbolFacts{read.Version, read.EcLevel, read.MaskPattern};
    s.Integrity = read.Integrity;
    s.Segments = read.Segments;
    s.Sampling = read.Sampling;
    s.ModulePitch = {read.ModulePitchX, read.ModulePitchY};
    s.Corners = read.Corners;
    s.Orientation = read.Orientation;
    s.Reversed = read.Reversed;
    s.Mirrored = read.Mirrored;
    s.Locator = read.Locator;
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
}

// A 24-bit BMP takes at least 3 bytes a pixel, so its length bounds the decoder's pixels.
constexpr std::uint64_t kBmpBytesPerPixel = 3;
// After a picture this large the decoder is made afresh, so that what it keeps between files
// (the last PixelMask) goes back with the picture's share of the budget.
constexpr std::uint64_t kKeptDecoderBytes = std::uint64_t{64} << 20;
// A document's bytes are held twice while it is read: as read, and in the renderer's copy.
constexpr std::uint64_t kDocumentCopies = 2;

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

// Why the annotated picture was not written, in English and in the language of the messages.
void AnnotationFailed(FileOutcome& outcome, const std::exception& error) {
    outcome.AnnotationError = error.what();
    const auto* reason = dynamic_cast<const picture::PictureError*>(&error);
    outcome.AnnotationErrorShown = reason ? Told(*reason) : error.what();
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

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

void FileDecoder::CollectRead(FileOutcome& outcome, const JobInput& input) {
    const decoder::DecodeContext& context = decoder_->Context();
    outcome.Segments = context.Segments;
    if (!context.Integrity.Checked) return;
    outcome.ModulePitch = std::pair{context.ModulePitchX, context.ModulePitchY};
    outcome.Integrity = context.Integrity;
    if (!options_.AnnotateDir.empty()) {
        try {
            // A symbol the anywhere locator read lies somewhere on a page, perhaps beside
            // others: the page is drawn with each of them. The exact locator's one symbol
            // fills its picture, and is drawn alone.
            const bool onPage = std::ranges::any_of(
                context.Reads,
                [](const decoder::SymbolRead& r) { return r.Locator == "anywhere"; });
            if (onPage) {
                WritePageAnnotation(context, options_.AnnotateDir, outcome.File, input.Inputs);
            } else {
                WriteAnnotation(context, options_.AnnotateDir, outcome.File, input.Inputs);
            }
        } catch (const std::exception& error) {
            AnnotationFailed(outcome, error);
        }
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
    const Descriptor file(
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
    if (S_ISREG(st.st_mode) && !Charge(input, hold, length)) {
        std::string text = "the file holds %1 bytes";
        std::vector<std::string> args{Grouped(length)};
        NameBudget(text, args, *input.Budget);
        FileError(std::move(text), std::move(args));
    }
    if (!S_ISREG(st.st_mode) && input.Budget) input.Budget->TakePlace(hold);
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
    switch (input.Budget->Grow(hold, cost)) {
        case MemoryBudget::Growth::Grown:
            return true;
        case MemoryBudget::Growth::NeverFits:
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

std::int16_t FileDecoder::Analyze(std::span<const std::uint8_t> bytes, const JobInput& input,
                                  MemoryBudget::Hold& hold) {
    const std::uint64_t fileBytes = bytes.size();
    // The file's bytes stay in memory through the decoding, so they count with the picture
    // (standard input's are held for the whole batch).
    if (options_.Direct) {
        Take(input, hold, readBytes_ + fileBytes / kBmpBytesPerPixel * picture::kDecoderBytesPerPixel,
             {"the bitmap of %1 bytes", {Grouped(fileBytes)}});
        decoderRead_ = true;
        return decoder_->AnalyzeBitmap(bytes);
    }
    const std::vector<std::uint8_t> bmp =
        picture::PictureBytesToBmp24(bytes, [&](const picture::PictureLoad& load) {
            Take(input, hold,
                 readBytes_ +
                     picture::DecodingBytes(load),
                 load.Width == 0 ? PictureName{"a picture whose header gives no size", {}}
                                 : PictureName{"the picture of %1 × %2 px",
                                               {Grouped(static_cast<std::uint64_t>(load.Width)),
                                                Grouped(static_cast<std::uint64_t>(load.Height))}});
        });
    decoderRead_ = true;
    return decoder_->AnalyzeBitmap(bmp);
}

void FileDecoder::DecodeDocument(FileOutcome& outcome, std::span<const std::uint8_t> bytes,
                                 const JobInput& input, MemoryBudget::Hold& hold) {
    // A document's pages are searched by the anywhere locator alone.
    outcome.Sampling = "anywhere";
    // The renderer keeps its own copy of the file beside ours, and its reading of it.
    const std::uint64_t fileBytes = readBytes_ + (kDocumentCopies - 1) * bytes.size();
    Take(input, hold, fileBytes, {"the document of %1 bytes", {Grouped(bytes.size())}});
    const std::unique_ptr<picture::PageDocument> document = picture::OpenDocument(bytes);
    const std::vector<int> pages = PagesToRead(std::string("the ") + document->KindName() + " has",
                                               document->PageCount(), "page");
    picture::DocumentReadOptions read;
    read.Pages = pages;
    read.Stop = [this] { return PastDeadline(); };
    read.Admit = [&](const picture::PictureLoad& load) {
        Take(input, hold,
             fileBytes +
                 picture::DecodingBytes(load),
             {"a page of %1 × %2 px",
              {Grouped(static_cast<std::uint64_t>(load.Width)),
               Grouped(static_cast<std::uint64_t>(load.Height))}});
    };
    if (!options_.AnnotateDir.empty()) {
        read.PageRead = [&](const picture::DocumentPage& page) {
            if (outcome.AnnotationError) return;
            try {
                const QImage grey = page.Picture.convertToFormat(QImage::Format_Grayscale8);
                decoder::Grid2D<std::uint8_t> levels;
                levels.ResetForOverwrite(grey.width(), grey.height());
                for (int y = 0; y < grey.height(); ++y) {
                    const std::uint8_t* row = grey.constScanLine(y);
                    std::copy(row, row + grey.width(), levels.Row(y).begin());
                }
                WritePageAnnotation(levels, page.Symbols, options_.AnnotateDir, outcome.File,
                                    input.Inputs, page.Page);
            } catch (const std::exception& error) {
                AnnotationFailed(outcome, error);
            }
        };
    }
    decoderRead_ = true;
    const picture::DocumentRead found = picture::ReadDocument(*document, *decoder_, read);
    outcome.Drawings = found.Drawings;
    if (found.Symbols.empty()) {
        if (found.PagesRead == 0 && found.PageError) {
            // The page leads its reason, in either language.
            static constexpr const char* kOnPage = "page %1: %2";
            const std::string page = std::to_string(found.PageError->Page);
            outcome.Error = FileFailure(found.PageError->Error);
            outcome.Error->Detail = decoder::FillIn(
                kOnPage, std::array<std::string_view, 2>{page, outcome.Error->Detail});
            outcome.Error->Shown = Tr("File", kOnPage, {page, *outcome.Error->Shown});
            return;
        }
        const std::string message =
            found.FinderFound ? "a QR Code symbol was found but it is damaged beyond correction"
                              : std::string(kNoSymbolFound);
        // Nothing there: every chosen page was drawn and none held finders lying as a symbol's.
        NoSymbolRead(outcome, found.FinderFound,
                     "ReadDocument: " + message + " on " +
                         Grouped(static_cast<std::uint64_t>(found.PagesRead)) + " of " +
                         Grouped(pages.size()) + " pages",
                     message, !found.FinderFound && !found.PageError);
        return;
    }
    for (const picture::DocumentSymbol& s : found.Symbols) {
        SymbolOutcome symbol = SymbolOutcomeOf(s.Read);
        symbol.Page = s.Page;
        symbol.PagePosition = s.PagePosition;
        symbol.Dpi = s.Dpi;
        outcome.Symbols.push_back(std::move(symbol));
    }
    DescribeFirstSymbol(outcome);
}

std::vector<int> FileDecoder::PagesToRead(const std::string& has, int count,
                                          const std::string& unit) const {
    const std::vector<int> pages = ChosenPages(options_.Pages, count);
    const std::string counted =
        Grouped(static_cast<std::uint64_t>(count)) + " " + unit + (count == 1 ? "" : "s");
    if (pages.empty()) FileError(has + " " + counted + "; --pages chooses none of them");
    if (pages.size() > static_cast<std::size_t>(picture::kMostDocumentPages)) {
        const std::string most = Grouped(picture::kMostDocumentPages);
        FileError(has + " " + counted +
                  (options_.Pages.empty()
                       ? ", more than the " + most + " read at once; choose some with --pages"
                       : " and --pages chooses " + Grouped(pages.size()) +
                             " of them, more than the " + most + " read at once; choose fewer"));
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

void FileDecoder::DecodePictures(FileOutcome& outcome, std::span<const std::uint8_t> bytes,
                                 int count, const JobInput& input, MemoryBudget::Hold& hold) {
    const std::vector<int> chosen = PagesToRead("the file holds", count, "picture");
    const std::uint64_t fileBytes = bytes.size();
    std::optional<std::string> found;  // what the first picture that held a symbol said of it
    bool nothing = true;
    const std::optional<std::string> unread = picture::ReadEachPicture(
        bytes, chosen,
        [&](const picture::PictureLoad& load) {
            Take(input, hold,
                 fileBytes +
                     picture::DecodingBytes(load),
                 {"a picture of %1 × %2 px",
                  {Grouped(static_cast<std::uint64_t>(load.Width)),
                   Grouped(static_cast<std::uint64_t>(load.Height))}});
        },
        [this] { return PastDeadline(); },
        [&](int number, const std::vector<std::uint8_t>& bmp) {
            try {
                if (decoder_->AnalyzeBitmap(bmp) == decoder::kResultRejected) {
                    nothing = nothing && !decoder_->Context().FinderFound;
                    return;
                }
            } catch (const decoder::DecodeError& error) {
                const std::optional<std::string> said =
                    MessageOf(error, decoder_->Context(), options_.Read);
                if (!said || *said != kNoSymbolFound) nothing = false;
                if (said && *said != kNoSymbolFound && !found) found = said;
                return;
            }
            for (const decoder::SymbolRead& read : decoder_->Context().Reads) {
                SymbolOutcome symbol = SymbolOutcomeOf(read);
                symbol.Page = number;
                outcome.Symbols.push_back(std::move(symbol));
            }
        });
    if (outcome.Symbols.empty()) {
        if (unread) FileError(*unread);
        const std::string message = found.value_or(std::string(kNoSymbolFound));
        NoSymbolRead(outcome, found.has_value(),
                     "ReadPictures: " + message + " in " + Grouped(chosen.size()) + " of " +
                         Grouped(static_cast<std::uint64_t>(count)) + " pictures",
                     message, nothing);
        return;
    }
    DescribeFirstSymbol(outcome);
}

FileOutcome FileDecoder::Decode(const std::string& file, const JobInput& input) {
    MemoryBudget::Hold hold;
    heldBytes_ = 0;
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
            (void)input.Budget->Grow(hold, shortOf.Bytes);
        }
    }
    if (heldBytes_ > kKeptDecoderBytes) decoder_.reset();
    return outcome;
}

FileOutcome FileDecoder::DecodeHeld(const std::string& file, const JobInput& input,
                                    MemoryBudget::Hold& hold) {
    FileOutcome outcome;
    outcome.File = file;
    outcome.Sampling = options_.Read.Sampler == decoder::Sampling::Scaled ? "scaled" : "exact";
    outcome.Corrected = options_.Read.Correct;
    port_.Shown.clear();
    decoderRead_ = false;
    try {
        if (!decoder_) decoder_.emplace(port_, options_.Read);
        readBytes_ = 0;
        FileBytes fileBytes;
        if (file != "-") fileBytes = ReadFile(file, input, hold);
        const std::span<const std::uint8_t> bytes = file == "-" ? input.Stdin : fileBytes.View();
        if (bytes.empty()) FileError("the file is empty");
        const std::size_t head = std::min(bytes.size(), picture::kDocumentSignatureBytes);
        if (!options_.Direct &&
            picture::DocumentKindOf(bytes.first(head)) != picture::DocumentKind::None) {
            DecodeDocument(outcome, bytes, input, hold);
            return outcome;
        }
        if (!options_.Direct && picture::MayHoldSeveralPictures(bytes.first(
                                    std::min(bytes.size(), picture::kSignatureBytes)))) {
            if (const int count = picture::PictureCount(bytes); count > 1) {
                DecodePictures(outcome, bytes, count, input, hold);
                return outcome;
            }
        }
        const std::int16_t result = Analyze(bytes, input, hold);
        outcome.Result = result;
        if (result == decoder::kResultRejected) {
            outcome.Status = FileStatus::Rejected;
            // The decoder warns once for the read it rejects.
            outcome.Rejected = port_.Shown.empty() ? decoder::SizeRejection{} : port_.Shown.back();
            // The box of the dark pixels is no symbol's; where the anywhere locator looked
            // too, it found no finder patterns lying as a symbol's either.
            outcome.NothingFound = !decoder_->Context().FinderFound;
            return outcome;
        }
        const decoder::DecodeContext& context = decoder_->Context();
        outcome.Status =
            result == decoder::kResultDecoded ? FileStatus::Decoded : FileStatus::UnsupportedMode;
        outcome.Text = context.DecodedText;
        CollectRead(outcome, input);
        if (const auto name = context.BytesReadIn.Name()) outcome.ByteEncoding = std::string(*name);
        outcome.Eci = context.UnknownEci;
        outcome.Symbol =
            SymbolFacts{context.Version.Value(), context.EcLevel, context.MaskPattern.Value()};
        for (const decoder::SymbolRead& read : context.Reads)
            outcome.Symbols.push_back(SymbolOutcomeOf(read));
        if (!outcome.Symbols.empty()) outcome.Sampling = outcome.Symbols.front().Sampling;
        outcome.Dropped = context.Dropped;
        outcome.Tried = context.Tried;
    } catch (const decoder::DecodeError& error) {
        outcome.Error = FailureOf(error);
        // A picture refused before the decoder read it (too wide, from its header) finds the
        // decoder's context as the last file left it: nothing in it is this file's.
        if (decoderRead_) {
            outcome.Error->Message = MessageOf(error, decoder_->Context(), options_.Read);
            outcome.NothingFound =
                picture::ClassifyFailedRead(error, decoder_->Context(), options_.Read) ==
                picture::FailedRead::NothingFound;
            outcome.Error->MessageFirst =
                options_.Chosen.Profile != decoder::ReadOptions::Profile::Designed;
            outcome.Dropped = decoder_->Context().Dropped;
            outcome.Tried = decoder_->Context().Tried;
        }
        // A read may fail after its codewords were checked (a damaged symbol under --correct,
        // a segment short of bits): the check still tells what the symbol holds.
        if (decoderRead_) CollectRead(outcome, input);
    } catch (const picture::ReadStopped&) {
        outcome.Error = Failure{std::string(decoder::KindName(decoder::DecodeErrorKind::File)),
                                "gave up after " + Grouped(options_.Timeout) + " s"};
    } catch (const picture::PictureError& error) {
        outcome.Error = FileFailure(error);
    } catch (const std::exception& error) {
        // Not the decoder's own failure (memory, the system's iconv): still this file's alone.
        outcome.Error = Failure{"internal", error.what()};
    }
    return outcome;
}

}  // namespace velmira::cli

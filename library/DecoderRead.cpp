#include "library/DecoderRead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/StructuredAppend.h"
#include "library/Reading.h"
#include "picture/Bmp24.h"
#include "picture/DocumentReading.h"
#include "picture/DocumentSignature.h"
#include "picture/FailedRead.h"
#include "picture/PictureSignature.h"
#include "picture/QtPicture.h"
#include "picture/QtProcess.h"

namespace velmira::library {

namespace {

// A program without a Qt application of its own gets the set-up velmira-decode has: Qt's
// messages kept off standard error and, for an SVG's text, an offscreen QGuiApplication made
// when the first document is met. A program with its own application is left as it is.
void PrepareQt() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept to the end of the process and never destroyed: Qt's own statics, some made
        // after it, are gone by the time a static's destructor could end its application.
        if (!QCoreApplication::instance()) new picture::QtReadingProcess("libvelmira");
    });
}

decoder::ByteEncoding DecoderEncoding(ByteEncoding encoding) {
    switch (encoding) {
        case ByteEncoding::Auto:
            return decoder::ByteEncoding::Auto;
        case ByteEncoding::ShiftJis:
            return decoder::ByteEncoding::ShiftJis;
        case ByteEncoding::Utf8:
            return decoder::ByteEncoding::Utf8;
        case ByteEncoding::Iso8859_1:
            return decoder::ByteEncoding::Iso8859_1;
        case ByteEncoding::UsAscii:
            return decoder::ByteEncoding::UsAscii;
    }
    return decoder::ByteEncoding::Auto;
}

ByteEncoding EncodingOf(decoder::ByteEncoding encoding) {
    switch (encoding) {
        case decoder::ByteEncoding::Auto:
            return ByteEncoding::Auto;
        case decoder::ByteEncoding::ShiftJis:
            return ByteEncoding::ShiftJis;
        case decoder::ByteEncoding::Utf8:
            return ByteEncoding::Utf8;
        case decoder::ByteEncoding::Iso8859_1:
            return ByteEncoding::Iso8859_1;
        case decoder::ByteEncoding::UsAscii:
            return ByteEncoding::UsAscii;
    }
    return ByteEncoding::Auto;
}

SymbolType TypeOf(decoder::SymbolType type) {
    switch (type) {
        case decoder::SymbolType::QrCode:
            return SymbolType::QrCode;
        case decoder::SymbolType::MicroQr:
            return SymbolType::MicroQr;
        case decoder::SymbolType::Rmqr:
            return SymbolType::Rmqr;
    }
    return SymbolType::QrCode;
}

Mode ModeOf(decoder::SegmentMode mode) {
    switch (mode) {
        case decoder::SegmentMode::Numeric:
            return Mode::Numeric;
        case decoder::SegmentMode::Alphanumeric:
            return Mode::Alphanumeric;
        case decoder::SegmentMode::Byte:
            return Mode::Byte;
        case decoder::SegmentMode::Kanji:
            return Mode::Kanji;
        case decoder::SegmentMode::Hanzi:
            return Mode::Hanzi;
        case decoder::SegmentMode::Unsupported:
            break;
    }
    return Mode::Unsupported;
}

ErrorLevel LevelOf(decoder::ErrorCorrectionLevel level) {
    switch (level) {
        case decoder::ErrorCorrectionLevel::L:
            return ErrorLevel::L;
        case decoder::ErrorCorrectionLevel::M:
            return ErrorLevel::M;
        case decoder::ErrorCorrectionLevel::Q:
            return ErrorLevel::Q;
        case decoder::ErrorCorrectionLevel::H:
            return ErrorLevel::H;
    }
    return ErrorLevel::L;
}

std::array<Point, 4> PointsOf(const decoder::SymbolCorners& corners) {
    std::array<Point, 4> points;
    for (std::size_t i = 0; i < corners.size(); ++i)
        points[i] = {corners[i].X, corners[i].Y};
    return points;
}

Symbol SymbolOf(const decoder::SymbolRead& read, int page, const decoder::SymbolCorners& position) {
    Symbol symbol;
    symbol.text = read.State == decoder::ReadState::Damaged && !read.UnverifiedText.empty()
                      ? read.UnverifiedText
                      : read.DecodedText;
    for (const decoder::SegmentRecord& s : read.Segments) {
        std::optional<ByteEncoding> encoding;
        if (s.ReadUnder) encoding = EncodingOf(*s.ReadUnder);
        symbol.segments.push_back({ModeOf(s.Mode), s.Count, s.Text, s.Bytes, encoding});
        symbol.bytes += s.Bytes;
    }
    symbol.version = read.Version;
    symbol.symbolType = TypeOf(read.Type);
    symbol.versionName = decoder::VersionName(read.Type, read.Version, read.Width, read.Height);
    symbol.cutByEdge = read.CutByEdge;
    symbol.level = LevelOf(read.EcLevel);
    symbol.mask = read.MaskPattern;
    symbol.position = PointsOf(position);
    symbol.page = page;
    symbol.orientation = read.Orientation;
    symbol.mirrored = read.Mirrored;
    symbol.reflectance = read.Reversed ? Reflectance::LightOnDark : Reflectance::DarkOnLight;
    symbol.complete = read.Result == decoder::kResultDecoded;
    symbol.integrity.intact = read.Integrity.Intact;
    symbol.integrity.codewords = read.Integrity.Codewords;
    symbol.integrity.damagedCodewords = read.Integrity.DamagedCodewords.value_or(-1);
    symbol.integrity.corrected = read.Integrity.Corrected;
    if (read.Append) {
        symbol.structuredAppend =
            StructuredAppend{read.Append->Index, read.Append->Count, read.Append->Parity};
    }
    switch (read.State) {
        case decoder::ReadState::Intact:
            symbol.verification = Verification::Intact;
            break;
        case decoder::ReadState::Corrected:
            symbol.verification = Verification::Corrected;
            break;
        case decoder::ReadState::Damaged:
            symbol.verification = Verification::Damaged;
            break;
    }
    return symbol;
}

// The bounds one read keeps to: its memory, and its time.
class Bounds {
public:
    explicit Bounds(const ReadOptions& options) : limit_(options.memoryLimit) {
        // Beyond a year is no limit, and no clock overflows (nor does NaN count).
        constexpr double kLongestTimeout = 365.0 * 24 * 3600;
        if (options.timeoutSeconds > 0 && options.timeoutSeconds < kLongestTimeout) {
            deadline_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(options.timeoutSeconds));
        }
    }

    bool PastDeadline() const {
        return deadline_ && std::chrono::steady_clock::now() >= *deadline_;
    }
    // Refuses `bytes` for `what` ("the document of 1,000 bytes") when they pass the limit.
    void Take(std::uint64_t bytes, const std::string& what) const {
        if (limit_ == 0 || bytes <= limit_) return;
        throw picture::PictureError(
            "%1 needs about %2 bytes to decode; the memory limit is %3 bytes",
            {what, std::to_string(bytes), std::to_string(limit_)});
    }
    static std::string PictureNamed(int width, int height) {
        return "a picture of " + std::to_string(width) + " × " + std::to_string(height) + " px";
    }

private:
    std::uint64_t limit_;
    std::optional<std::chrono::steady_clock::time_point> deadline_;
};

// The pages of `count` that `options` chooses, in ascending order; `holds` ("the PDF has 3
// pages") leads the error when it chooses none, or more than are read at once.
std::vector<int> ChosenPages(const ReadOptions& options, int count, const std::string& holds) {
    std::vector<int> pages;
    if (options.pages.empty()) {
        if (count > picture::kMostDocumentPages) {
            throw picture::PictureError("%1, more than the %2 read at once; choose some pages",
                                        {holds, std::to_string(picture::kMostDocumentPages)});
        }
        for (int page = 1; page <= count; ++page)
            pages.push_back(page);
        return pages;
    }
    for (const int page : options.pages) {
        if (page >= 1 && page <= count) pages.push_back(page);
    }
    std::ranges::sort(pages);
    pages.erase(std::ranges::unique(pages).begin(), pages.end());
    if (pages.empty()) {
        throw picture::PictureError("%1; the pages chosen are none of them", {holds});
    }
    return pages;
}

// The decoder's 24-bit BMP of the pixels, each composited on white.
std::vector<std::uint8_t> PixelsToBmp(const ImageView& view, const Bounds& bounds) {
    decoder::ModuleAnalyzeImage::RefuseUnreadableSize(view.width, view.height);
    const std::uint64_t pixels = static_cast<std::uint64_t>(view.width) * view.height;
    bounds.Take(
        picture::Bmp24Bytes(view.width, view.height) + pixels * picture::kDecoderBytesPerPixel,
        Bounds::PictureNamed(view.width, view.height));
    std::vector<std::uint8_t> bmp = picture::NewBmp24(view.width, view.height);
    for (int y = 0; y < view.height; ++y) {
        const std::uint8_t* in = view.data + y * view.stride;
        std::uint8_t* out = picture::Bmp24Row(bmp, view.height, y);
        for (int x = 0; x < view.width; ++x, out += 3) {
            switch (view.format) {
                case PixelFormat::Grey8:
                    picture::PutOverWhite(out, in[0], in[0], in[0], 255);
                    in += 1;
                    break;
                case PixelFormat::RGB:
                    picture::PutOverWhite(out, in[0], in[1], in[2], 255);
                    in += 3;
                    break;
                case PixelFormat::BGR:
                    picture::PutOverWhite(out, in[2], in[1], in[0], 255);
                    in += 3;
                    break;
                case PixelFormat::RGBA:
                    picture::PutOverWhite(out, in[0], in[1], in[2], in[3]);
                    in += 4;
                    break;
                case PixelFormat::BGRA:
                    picture::PutOverWhite(out, in[2], in[1], in[0], in[3]);
                    in += 4;
                    break;
                case PixelFormat::ARGB:
                    picture::PutOverWhite(out, in[1], in[2], in[3], in[0]);
                    in += 4;
                    break;
            }
        }
    }
    return bmp;
}

// The detail of a picture the decoder refused before reading it, led by its stage.
std::string UnreadDetail(const decoder::DecodeError& error) {
    return error.Stage() == decoder::DecodeStage::None
               ? error.Detail()
               : std::string(decoder::StageName(error.Stage())) + ": " + error.Detail();
}

// The library's result of what the entry read.
ReadResult ResultOf(const ReadOutcome& outcome, const ReadOptions& options) {
    ReadResult result;
    for (const PlacedRead& placed : outcome.Reads) {
        result.symbols.push_back(
            SymbolOf(placed.Read, placed.Page, placed.PagePosition.value_or(placed.Read.Corners)));
    }
    switch (outcome.End) {
        case ReadEnd::Read:
            result.status = result.symbols.empty() ? ReadStatus::NothingFound : ReadStatus::Read;
            return result;
        case ReadEnd::Rejected:
            result.status = outcome.FinderFound ? ReadStatus::Damaged : ReadStatus::NothingFound;
            return result;
        case ReadEnd::NoneRead: {
            const bool damaged =
                outcome.Of == FileOf::Pictures ? outcome.SymbolFoundInSome : outcome.FinderFound;
            result.status = damaged ? ReadStatus::Damaged : ReadStatus::NothingFound;
            return result;
        }
        case ReadEnd::Stopped: {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%g", options.timeoutSeconds);
            return Failed(std::string("gave up after ") + seconds + " s");
        }
        case ReadEnd::Unreadable: {
            std::string error = outcome.Picture->what();
            if (outcome.PictureNumber != 0) {
                error = (outcome.Of == FileOf::Document ? "page " : "picture ") +
                        std::to_string(outcome.PictureNumber) + ": " + error;
            }
            return Failed(std::move(error));
        }
        case ReadEnd::DecodeFailed:
            break;
    }
    // Raised before the decoder read anything (a size it refuses), or by its read.
    const decoder::DecodeError& error = *outcome.Decoding;
    switch (outcome.Failure) {
        case picture::FailedRead::PictureUnread:
            return Failed(UnreadDetail(error));
        case picture::FailedRead::NothingFound:
            result.status = ReadStatus::NothingFound;
            break;
        case picture::FailedRead::SymbolFound:
            result.status = ReadStatus::Damaged;
            break;
    }
    result.error = error.Detail();
    if (outcome.Unverified) {
        result.unverified = SymbolOf(*outcome.Unverified, 0, outcome.Unverified->Corners);
    }
    return result;
}

// The entry's request for the library's options, within `bounds`.
ReadRequest RequestFor(const ReadOptions& options, const Bounds& bounds, std::uint64_t fileBytes) {
    ReadRequest request;
    request.Profile = options.profile == Profile::Designed ? decoder::ReadOptions::Profile::Designed
                                                           : decoder::ReadOptions::Profile::Full;
    if (options.correct || options.correction == Correction::On) {
        request.Correct = true;
    } else if (options.correction == Correction::Off) {
        request.Correct = false;
    }
    if (options.byteEncoding) request.Bytes = DecoderEncoding(*options.byteEncoding);
    request.ChoosePages = [&options](const char* kind, int count) {
        return ChosenPages(options, count,
                           kind ? std::string("the ") + kind + " has " + std::to_string(count) +
                                      (count == 1 ? " page" : " pages")
                                : "the file holds " + std::to_string(count) + " pictures");
    };
    request.Admit = [&bounds, fileBytes](LoadKind kind, const picture::PictureLoad& load,
                                         std::uint64_t bytes) {
        switch (kind) {
            case LoadKind::Document:
                bounds.Take(fileBytes + bytes,
                            "the document of " + std::to_string(fileBytes) + " bytes");
                return;
            case LoadKind::Page:
                // The renderer's copy of the document is held beside the file.
                bounds.Take(2 * fileBytes + bytes, Bounds::PictureNamed(load.Width, load.Height));
                return;
            case LoadKind::Picture:
            case LoadKind::Frame:
                bounds.Take(fileBytes + bytes, Bounds::PictureNamed(load.Width, load.Height));
                return;
        }
    };
    request.Stop = [&bounds] { return bounds.PastDeadline(); };
    return request;
}

ReadResult Run(const DecoderInput& input, const ReadOptions& options) {
    const Bounds bounds(options);
    Reader reader;
    if (input.Of == DecoderInput::Kind::File) {
        const ReadRequest request = RequestFor(options, bounds, input.File.size());
        return ResultOf(reader.ReadBytes(input.File, request), options);
    }
    const ReadRequest request = RequestFor(options, bounds, 0);
    const ImageView& view = input.Pixels;
    try {
        if (view.format != PixelFormat::Grey8) {
            return ResultOf(reader.ReadBitmap(PixelsToBmp(view, bounds), request), options);
        }
        // Grey rows are read where they lie, with no BMP in between; a size no picture may
        // have is refused as the BMP's would be, before any pixel.
        decoder::ModuleAnalyzeImage::RefuseUnreadableSize(view.width, view.height);
        bounds.Take(
            static_cast<std::uint64_t>(view.width) * view.height * picture::kDecoderBytesPerPixel,
            Bounds::PictureNamed(view.width, view.height));
        return ResultOf(
            reader.ReadLuminance({view.data, view.width, view.height, view.stride}, request),
            options);
    } catch (const decoder::DecodeError& error) {
        return Failed(UnreadDetail(error));
    } catch (const picture::PictureError& error) {
        return Failed(error.what());
    }
}
}  // namespace

ReadResult Failed(std::string error) {
    ReadResult result;
    result.status = ReadStatus::Failed;
    result.error = std::move(error);
    return result;
}

ReadResult ReadWithDecoder(const DecoderInput& input, const ReadOptions& options) {
    try {
        PrepareQt();
        const picture::ReadingFile reading(input.Name);
        return Run(input, options);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    } catch (const std::exception& error) {
        return Failed(error.what());
    }
}

}  // namespace velmira::library

namespace velmira {

std::vector<JoinedMessage> JoinStructuredAppend(const std::vector<Symbol>& symbols) {
    std::vector<decoder::AppendPart> parts;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
        const Symbol& s = symbols[k];
        const bool verified = s.integrity.intact || s.integrity.corrected > 0;
        if (!s.structuredAppend || !verified || !s.complete) continue;
        const StructuredAppend& a = *s.structuredAppend;
        // Each byte segment keeps the encoding it was read in, so that the join reads a run of
        // bytes one part leaves unfinished on into the next as the command line does.
        std::vector<decoder::SegmentRecord> segments;
        for (const Segment& segment : s.segments) {
            decoder::SegmentRecord r;
            r.Count = segment.count;
            r.Text = segment.text;
            r.Bytes = segment.bytes;
            if (segment.encoding) r.ReadUnder = library::DecoderEncoding(*segment.encoding);
            segments.push_back(std::move(r));
        }
        parts.push_back({{a.index, a.count, a.parity}, std::move(segments), k});
    }
    std::vector<JoinedMessage> joined;
    for (const decoder::JoinedMessage& m : decoder::JoinStructuredAppend(parts)) {
        JoinedMessage message;
        message.count = m.Count;
        message.parity = m.Parity;
        for (const auto& source : m.Parts)
            message.parts.push_back(source ? static_cast<int>(*source) : -1);
        message.missing = m.Missing;
        message.conflicting = m.Conflicting;
        message.parityHolds = m.ParityHolds();
        message.whole = m.Whole();
        if (message.whole) {
            message.text = m.Text;
            message.bytes = m.Bytes;
        }
        joined.push_back(std::move(message));
    }
    return joined;
}

}  // namespace velmira

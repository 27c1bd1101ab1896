#include "library/DecoderRead.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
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
    }
    return decoder::ByteEncoding::Auto;
}

decoder::ReadOptions DecoderOptions(const ReadOptions& options) {
    decoder::ReadOptions read = options.profile == Profile::Designed
                                    ? decoder::ReadOptions::Designed()
                                    : decoder::ReadOptions::Full();
    read.Correct = options.correct;
    if (options.byteEncoding) read.Text.Bytes = DecoderEncoding(*options.byteEncoding);
    return read;
}

Mode ModeNamed(const std::string& name) {
    static constexpr std::pair<const char*, Mode> kModes[] = {{"numeric", Mode::Numeric},
                                                              {"alphanumeric", Mode::Alphanumeric},
                                                              {"byte", Mode::Byte},
                                                              {"kanji", Mode::Kanji},
                                                              {"hanzi", Mode::Hanzi}};
    for (const auto& [word, mode] : kModes) {
        if (name == word) return mode;
    }
    return Mode::Unsupported;
}

ErrorLevel LevelNamed(const std::string& name) {
    if (name == "M") return ErrorLevel::M;
    if (name == "Q") return ErrorLevel::Q;
    if (name == "H") return ErrorLevel::H;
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
    symbol.text = read.DecodedText;
    for (const decoder::SegmentRecord& s : read.Segments) {
        symbol.segments.push_back({ModeNamed(s.Mode), s.Count, s.Text, s.Bytes});
        symbol.bytes += s.Bytes;
    }
    symbol.version = read.Version;
    symbol.level = LevelNamed(read.EcLevel);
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
    return symbol;
}

// The bounds one read keeps to: its memory, and its time.
class Bounds {
public:
    explicit Bounds(const ReadOptions& options) : limit_(options.memoryLimit) {
        if (options.timeoutSeconds > 0) {
            deadline_ = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(options.timeoutSeconds));
        }
    }

    bool PastDeadline() const {
        return deadline_ && std::chrono::steady_clock::now() >= *deadline_;
    }
    // Refuses a load that, with the `held` bytes already taken, needs more than the limit.
    void Admit(const picture::PictureLoad& load, std::uint64_t held) const {
        Take(held + picture::DecodingBytes(load), PictureNamed(load.Width, load.Height));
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

// The pages of `count` that `options` chooses, in ascending order.
std::vector<int> ChosenPages(const ReadOptions& options, int count, const std::string& has) {
    std::vector<int> pages;
    for (int page = 1; page <= count; ++page) {
        if (options.pages.empty() || std::ranges::find(options.pages, page) != options.pages.end())
            pages.push_back(page);
    }
    if (pages.empty()) {
        throw picture::PictureError(has + " %1; the pages chosen are none of them",
                                    {std::to_string(count)});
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

// Reads one file of documents, pictures or pixels with a decoder of its own.
class OneRead {
public:
    OneRead(const ReadOptions& options)
        : options_(options),
          read_(DecoderOptions(options)),
          bounds_(options),
          decoder_(port_, read_) {}

    ReadResult Run(const DecoderInput& input) {
        try {
            if (input.Of == DecoderInput::Kind::Pixels) {
                return Picture(PixelsToBmp(input.Pixels, bounds_));
            }
            const std::span<const std::uint8_t> bytes = input.File;
            if (bytes.empty()) return Failed("the file is empty");
            const std::size_t head = std::min(bytes.size(), picture::kDocumentSignatureBytes);
            if (picture::DocumentKindOf(bytes.first(head)) != picture::DocumentKind::None) {
                return Document(bytes);
            }
            if (picture::MayHoldSeveralPictures(
                    bytes.first(std::min(bytes.size(), picture::kSignatureBytes)))) {
                if (const int count = picture::PictureCount(bytes); count > 1) {
                    return Pictures(bytes, count);
                }
            }
            return Picture(picture::PictureBytesToBmp24(
                bytes, [&](const picture::PictureLoad& l) { bounds_.Admit(l, bytes.size()); }));
        } catch (const decoder::DecodeError& error) {
            // Raised before the decoder read anything (a size it refuses), or by its read.
            ReadResult result;
            switch (picture::ClassifyFailedRead(error, decoder_.Context(), read_)) {
                case picture::FailedRead::PictureUnread:
                    return Failed(error.Stage().empty() ? error.Detail()
                                                        : error.Stage() + ": " + error.Detail());
                case picture::FailedRead::NothingFound:
                    result.status = ReadStatus::NothingFound;
                    break;
                case picture::FailedRead::SymbolFound:
                    result.status = ReadStatus::Damaged;
                    break;
            }
            result.error = error.Detail();
            return result;
        } catch (const picture::ReadStopped&) {
            return Failed("gave up after " + std::to_string(options_.timeoutSeconds) + " s");
        } catch (const picture::PictureError& error) {
            return Failed(error.what());
        } catch (const std::bad_alloc&) {
            return Failed("out of memory");
        } catch (const std::exception& error) {
            return Failed(error.what());
        }
    }

private:
    ReadResult Picture(const std::vector<std::uint8_t>& bmp) {
        ReadResult result;
        if (decoder_.AnalyzeBitmap(bmp) == decoder::kResultRejected) {
            result.status =
                decoder_.Context().FinderFound ? ReadStatus::Damaged : ReadStatus::NothingFound;
            return result;
        }
        for (const decoder::SymbolRead& read : decoder_.Context().Reads)
            result.symbols.push_back(SymbolOf(read, 0, read.Corners));
        result.status = result.symbols.empty() ? ReadStatus::NothingFound : ReadStatus::Read;
        return result;
    }

    ReadResult Document(std::span<const std::uint8_t> bytes) {
        // The renderer keeps a copy of the file beside the caller's.
        const std::uint64_t held = 2 * bytes.size();
        bounds_.Take(held, "the document of " + std::to_string(bytes.size()) + " bytes");
        const std::unique_ptr<picture::PageDocument> document = picture::OpenDocument(bytes);
        // Qt draws an SVG's text through its font database, which ends the process where
        // there is no QGuiApplication; the library makes one only on Qt's main thread.
        if (std::string_view(document->KindName()) == "SVG" &&
            !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            return Failed(
                "an SVG document is read only where there is a QGuiApplication: in a program "
                "without a Qt application, on the thread that read first");
        }
        picture::DocumentReadOptions read;
        read.Pages = ChosenPages(options_, document->PageCount(),
                                 std::string("the ") + document->KindName() + " has pages:");
        read.Stop = [this] { return bounds_.PastDeadline(); };
        read.Admit = [&](const picture::PictureLoad& load) { bounds_.Admit(load, held); };
        const picture::DocumentRead found = picture::ReadDocument(*document, decoder_, read);
        ReadResult result;
        for (const picture::DocumentSymbol& s : found.Symbols)
            result.symbols.push_back(SymbolOf(s.Read, s.Page, s.PagePosition));
        if (!result.symbols.empty()) {
            result.status = ReadStatus::Read;
        } else if (found.PagesRead == 0 && found.PageError) {
            return Failed("page " + std::to_string(found.PageError->Page) + ": " +
                          found.PageError->Error.what());
        } else {
            result.status = found.FinderFound ? ReadStatus::Damaged : ReadStatus::NothingFound;
        }
        return result;
    }

    ReadResult Pictures(std::span<const std::uint8_t> bytes, int count) {
        ReadResult result;
        bool damaged = false;
        const std::optional<std::string> unread = picture::ReadEachPicture(
            bytes, ChosenPages(options_, count, "the file holds pictures:"),
            [&](const picture::PictureLoad& load) { bounds_.Admit(load, bytes.size()); },
            [this] { return bounds_.PastDeadline(); },
            [&](int number, const std::vector<std::uint8_t>& bmp) {
                try {
                    const ReadResult one = Picture(bmp);
                    damaged = damaged || one.status == ReadStatus::Damaged;
                    for (Symbol symbol : one.symbols) {
                        symbol.page = number;
                        result.symbols.push_back(std::move(symbol));
                    }
                } catch (const decoder::DecodeError& error) {
                    damaged =
                        damaged || picture::ClassifyFailedRead(error, decoder_.Context(), read_) ==
                                       picture::FailedRead::SymbolFound;
                }
            });
        if (!result.symbols.empty()) {
            result.status = ReadStatus::Read;
        } else if (unread) {
            return Failed(*unread);
        } else {
            result.status = damaged ? ReadStatus::Damaged : ReadStatus::NothingFound;
        }
        return result;
    }

    const ReadOptions& options_;
    decoder::ReadOptions read_;
    Bounds bounds_;
    // Keeps the designed profile's size warning instead of showing it.
    decoder::RecordingMessageBox port_;
    decoder::ModuleAnalyzeImage decoder_;
};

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
        OneRead read(options);
        return read.Run(input);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    } catch (const std::exception& error) {
        return Failed(error.what());
    }
}

}  // namespace velmira::library

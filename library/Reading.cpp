#include "library/Reading.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "decoder/support/ScopeGuard.h"
#include "picture/DocumentSignature.h"
#include "picture/PictureRows.h"
#include "picture/PictureSignature.h"
#include "picture/QtProcess.h"
#include "picture/QtRoad.h"

namespace velmira::library {

decoder::ReadOptions DecoderOptionsFor(const ReadRequest& request) {
    decoder::ReadOptions read = decoder::ReadOptions::ForProfile(request.Profile);
    if (request.Locator) read.Locator = *request.Locator;
    if (request.Bytes) read.Text.Bytes = *request.Bytes;
    if (request.FollowEci) read.Text.FollowEci = true;
    if (request.ReadHanzi) read.Text.ReadHanzi = true;
    if (request.Correct) read.Correct = *request.Correct;
    if (request.Scaled) read.Sampler = decoder::Sampling::Scaled;
    return read;
}

decoder::ReadOptions DocumentOptionsFor(decoder::ReadOptions read) {
    read.Locator = decoder::ReadOptions::Locate::Anywhere;
    return read;
}

decoder::ModuleAnalyzeImage& Reader::Start(const ReadRequest& request) {
    const decoder::ReadOptions read = DecoderOptionsFor(request);
    if (decoder_) {
        decoder_->SetOptions(read);
    } else {
        owned_.emplace(port_, read);
        decoder_ = &*owned_;
    }
    port_.Shown.clear();
    return *decoder_;
}

// Reads with the request's correction and, where the request asks for it, a symbol beyond
// correction again as it stands.
std::int16_t Reader::WithRetry(const ReadRequest& request, ReadOutcome& outcome,
                               const std::function<std::int16_t()>& analyze) {
    try {
        return analyze();
    } catch (const decoder::DecodeError& error) {
        if (!request.RetryUncorrected || !decoder_->Options().Correct ||
            decoder_->Options().Outcomes == decoder::ReadOptions::Profile::Full ||
            error.Kind() != decoder::DecodeErrorKind::Damaged) {
            throw;
        }
    }
    const decoder::ReadOptions corrected = decoder_->Options();
    decoder::ReadOptions uncorrected = corrected;
    uncorrected.Correct = false;
    decoder_->SetOptions(uncorrected);
    outcome.CorrectionFailed = true;
    try {
        const std::int16_t result = analyze();
        decoder_->SetOptions(corrected);
        return result;
    } catch (...) {
        decoder_->SetOptions(corrected);
        throw;
    }
}

void Reader::Collect(std::int16_t result, ReadOutcome& outcome) {
    const decoder::PictureReading& reading = decoder_->Reading();
    outcome.Result = result;
    outcome.FinderFound = reading.FinderFound;
    outcome.Dropped = reading.Dropped;
    outcome.Tried = reading.Tried;
    if (result == decoder::kResultRejected) {
        outcome.End = ReadEnd::Rejected;
        return;
    }
    for (const decoder::SymbolRead& read : reading.Reads)
        outcome.Reads.push_back({read, 0, std::nullopt, std::nullopt});
    outcome.End = ReadEnd::Read;
}

void Reader::ReadGrey(const picture::GreyPicture& grey, const ReadRequest& request,
                      ReadOutcome& outcome) {
    ReadRows({grey.Levels.data(), grey.Width, grey.Height, grey.Width}, request, outcome);
}

void Reader::ReadRows(const decoder::LuminanceRows& rows, const ReadRequest& request,
                      ReadOutcome& outcome) {
    outcome.DecoderRead = true;
    Collect(WithRetry(request, outcome, [&] { return decoder_->AnalyzeLuminance(rows); }), outcome);
}

namespace {

// A picture that can be decoded smaller (a JPEG's DCT scaling) is read first at the largest of
// these shrinks that leaves its shorter side this many pixels: a phone's frame of 12 or 48
// megapixels holds its symbol at many pixels a module, and reads in a fraction of the time.
constexpr int kShrinks[] = {8, 4, 2};
constexpr long long kShrunkShorterSide = 1500;

int ShrinkFor(const picture::RowsPicture& picture) {
    const long long shorter = std::min(picture.Width(), picture.Height());
    for (const int factor : kShrinks) {
        if (shorter / factor >= kShrunkShorterSide) return factor;
    }
    return 1;
}

// The module, in pixels of a smaller read, below which a finder pattern may belong to a symbol
// that only the full size reads whole.
constexpr double kModuleReadWhole = 3.0;

// Whether `point` lies within the box that holds a symbol's corners.
bool Within(const decoder::PicturePoint& point, const decoder::SymbolCorners& corners) {
    const auto [left, right] =
        std::minmax({corners[0].X, corners[1].X, corners[2].X, corners[3].X});
    const auto [top, bottom] =
        std::minmax({corners[0].Y, corners[1].Y, corners[2].Y, corners[3].Y});
    return point.X >= left && point.X <= right && point.Y >= top && point.Y <= bottom;
}

// A smaller read stands only where it read a symbol, left no read unverified, and saw no finder
// pattern of small modules outside the symbols it read: one that the full size might read as
// part of a symbol. A candidate of wide modules that did not read (the photo locator's tries
// among text and texture) is dropped at full size alike, and calls for no second read.
bool VerifiedAll(std::int16_t result, const decoder::PictureReading& reading) {
    if (result == decoder::kResultRejected || reading.Reads.empty() || reading.Unverified)
        return false;
    return std::ranges::none_of(reading.Finders, [&](const decoder::FinderSeen& finder) {
        return finder.Module < kModuleReadWhole &&
               std::ranges::none_of(reading.Reads, [&](const decoder::SymbolRead& read) {
                   return Within(finder.Centre, read.Corners);
               });
    });
}

// Corners found `factor` times smaller, placed in the whole picture's pixels.
void ScaleUp(decoder::SymbolCorners& corners, int factor) {
    for (decoder::PicturePoint& corner : corners) {
        corner.X *= factor;
        corner.Y *= factor;
    }
}

// A read made `factor` times smaller, placed in the whole picture's pixels.
void ScaleUp(decoder::SymbolRead& read, int factor) {
    ScaleUp(read.Corners, factor);
    read.ModulePitchX *= factor;
    read.ModulePitchY *= factor;
}

}  // namespace

void Reader::ReadRowsPicture(picture::RowsPicture& picture, const ReadRequest& request,
                             ReadOutcome& outcome) {
    outcome.DecoderRead = true;
    const auto analyze = [&] {
        return WithRetry(request, outcome, [&] {
            return decoder_->AnalyzeRows(picture.Width(), picture.Height(),
                                         [&](decoder::PixelSink& sink) { picture.Decode(sink); });
        });
    };
    if (const int factor = ShrinkFor(picture); factor > 1 && picture.ShrinkBy(factor)) {
        std::optional<std::int16_t> result;
        try {
            result = analyze();
        } catch (const decoder::DecodeError&) {
            // Read again at full size below, which tells its own error.
        }
        if (result && VerifiedAll(*result, decoder_->Reading())) {
            Collect(*result, outcome);
            for (PlacedRead& placed : outcome.Reads)
                ScaleUp(placed.Read, factor);
            for (decoder::DroppedCandidate& dropped : outcome.Dropped)
                ScaleUp(dropped.Corners, factor);
            return;
        }
        picture.ShrinkBy(1);
    }
    Collect(analyze(), outcome);
}

void Reader::ReadBmp(std::span<const std::uint8_t> bmp, const ReadRequest& request,
                     ReadOutcome& outcome) {
    outcome.DecoderRead = true;
    Collect(WithRetry(request, outcome, [&] { return decoder_->AnalyzeBitmap(bmp); }), outcome);
}

template <typename Analyze>
ReadOutcome Reader::Run(const ReadRequest& request, Analyze analyze) {
    ReadOutcome outcome;
    decoder::ModuleAnalyzeImage& decoder = Start(request);
    try {
        analyze(outcome);
    } catch (const decoder::DecodeError& error) {
        outcome.End = ReadEnd::DecodeFailed;
        outcome.Decoding = error;
        outcome.Failure = picture::ClassifyFailedRead(error, decoder, DecoderOptionsFor(request));
        if (outcome.DecoderRead) {
            outcome.FinderFound = decoder.Reading().FinderFound;
            outcome.Dropped = decoder.Reading().Dropped;
            outcome.Tried = decoder.Reading().Tried;
            outcome.Unverified = decoder.Reading().Unverified;
        }
    } catch (const picture::ReadStopped&) {
        outcome.End = ReadEnd::Stopped;
    } catch (const picture::PictureError& error) {
        outcome.End = ReadEnd::Unreadable;
        outcome.Picture = error;
    }
    return outcome;
}

ReadOutcome Reader::ReadBitmap(std::span<const std::uint8_t> bmp, const ReadRequest& request) {
    return Run(request, [&](ReadOutcome& outcome) { ReadBmp(bmp, request, outcome); });
}

ReadOutcome Reader::ReadLuminance(const decoder::LuminanceRows& rows, const ReadRequest& request) {
    return Run(request, [&](ReadOutcome& outcome) { ReadRows(rows, request, outcome); });
}

ReadOutcome Reader::ReadPicture(const QImage& picture, const ReadRequest& request) {
    return Run(request, [&](ReadOutcome& outcome) {
        const picture::DecoderPicture read = picture::QtRoadForReading().ToDecoderPicture(
            picture, request.Profile == decoder::ReadOptions::Profile::Full);
        if (read.Grey) {
            ReadGrey(*read.Grey, request, outcome);
        } else {
            ReadBmp(read.Bmp, request, outcome);
        }
    });
}

ReadOutcome Reader::ReadBytes(std::span<const std::uint8_t> bytes, const ReadRequest& request) {
    return Run(request, [&](ReadOutcome& outcome) {
        if (bytes.empty()) throw picture::PictureError("the file is empty");
        const std::size_t head = std::min(bytes.size(), picture::kDocumentSignatureBytes);
        if (picture::DocumentKindOf(bytes.first(head)) != picture::DocumentKind::None) {
            Document(bytes, request, outcome);
            return;
        }
        if (picture::MayHoldSeveralPictures(
                bytes.first(std::min(bytes.size(), picture::kSignatureBytes)))) {
            if (const int count = picture::CountPictures(bytes); count > 1) {
                Pictures(bytes, count, request, outcome);
                return;
            }
        }
        Picture(bytes, request, outcome);
    });
}

void Reader::Picture(std::span<const std::uint8_t> bytes, const ReadRequest& request,
                     ReadOutcome& outcome) {
    const auto admit = [&](const picture::PictureLoad& load) {
        if (request.Admit) request.Admit(LoadKind::Picture, load, picture::DecodingBytes(load));
    };
    // The full profile reads a picture of greys as its grey levels, as they are loaded; one of
    // colours, whose blue the box locators' threshold reads, and every picture the designed
    // reading reads, as the BMP it was designed for.
    if (request.Profile == decoder::ReadOptions::Profile::Full) {
        if (const std::unique_ptr<picture::RowsPicture> rows =
                picture::OpenRowsPicture(bytes, admit, buffers_)) {
            ReadRowsPicture(*rows, request, outcome);
            return;
        }
        // A PNG through libspng, without Qt; any other picture through Qt.
        std::optional<picture::DecoderPicture> png = picture::PngToDecoderPicture(bytes, admit);
        const picture::DecoderPicture loaded =
            png ? std::move(*png)
                : picture::QtRoadForReading().QtPictureToDecoderPicture(bytes, admit);
        if (loaded.Grey) {
            ReadGrey(*loaded.Grey, request, outcome);
        } else {
            ReadBmp(loaded.Bmp, request, outcome);
        }
        return;
    }
    std::optional<std::vector<std::uint8_t>> png = picture::PngToBmp24(bytes, admit);
    ReadBmp(png ? std::move(*png) : picture::QtRoadForReading().QtPictureToBmp24(bytes, admit),
            request, outcome);
}

void Reader::Document(std::span<const std::uint8_t> bytes, const ReadRequest& request,
                      ReadOutcome& outcome) {
    outcome.Of = FileOf::Document;
    // The renderer keeps a copy of the file beside the caller's.
    if (request.Admit) request.Admit(LoadKind::Document, {}, bytes.size());
    // A page's text is drawn through Qt's font database, which needs a QGuiApplication.
    picture::StartQtForDocuments();
    const std::unique_ptr<picture::ReadableDocument> document =
        picture::QtRoadForReading().OpenDocument(bytes);
    Pages(*document, request, outcome);
}

ReadOutcome Reader::ReadDocument(const picture::PageDocument& document,
                                 const ReadRequest& request) {
    return Run(request, [&](ReadOutcome& outcome) {
        outcome.Of = FileOf::Document;
        Pages(*picture::QtRoadForReading().Borrow(document), request, outcome);
    });
}

void Reader::Pages(const picture::ReadableDocument& document, const ReadRequest& request,
                   ReadOutcome& outcome) {
    picture::DocumentReadOptions read;
    outcome.Count = document.PageCount();
    if (request.ChoosePages) read.Pages = request.ChoosePages(document.KindName(), outcome.Count);
    outcome.Chosen = static_cast<int>(read.Pages.size());
    read.Stop = request.Stop;
    read.Admit = [&](const picture::PictureLoad& load) {
        if (request.Admit) request.Admit(LoadKind::Page, load, picture::DecodingBytes(load));
    };
    read.PageRead = request.PageRead;
    outcome.DecoderRead = true;
    // The pages are read with the document's options, and the request's are back afterwards.
    const decoder::ReadOptions requested = decoder_->Options();
    decoder_->SetOptions(DocumentOptionsFor(requested));
    const decoder::ScopeGuard restore([&] { decoder_->SetOptions(requested); });
    const picture::DocumentRead found = document.Read(*decoder_, read);
    outcome.Drawings = found.Drawings;
    outcome.PagesRead = found.PagesRead;
    outcome.FinderFound = found.FinderFound;
    for (const picture::DocumentSymbol& s : found.Symbols)
        outcome.Reads.push_back({s.Read, s.Page, s.PagePosition, s.Dpi});
    if (found.PageError) {
        outcome.Picture = found.PageError->Error;
        outcome.PictureNumber = found.PageError->Page;
    }
    if (!outcome.Reads.empty()) {
        outcome.End = ReadEnd::Read;
    } else if (found.PagesRead == 0 && found.PageError) {
        outcome.End = ReadEnd::Unreadable;
    } else {
        outcome.End = ReadEnd::NoneRead;
    }
}

void Reader::Pictures(std::span<const std::uint8_t> bytes, int count, const ReadRequest& request,
                      ReadOutcome& outcome) {
    outcome.Of = FileOf::Pictures;
    outcome.Count = count;
    std::vector<int> chosen;
    if (request.ChoosePages) chosen = request.ChoosePages(nullptr, count);
    outcome.Chosen = static_cast<int>(chosen.size());
    const decoder::ReadOptions read = DecoderOptionsFor(request);
    const picture::QtRoad& qt = picture::QtRoadForReading();
    const std::optional<picture::UnreadPicture> unread = qt.ReadEachPicture(
        bytes, chosen,
        [&](const picture::PictureLoad& load) {
            if (request.Admit) request.Admit(LoadKind::Frame, load, picture::DecodingBytes(load));
        },
        request.Stop,
        [&](int number, const std::vector<std::uint8_t>& bmp) {
            try {
                const std::int16_t result =
                    WithRetry(request, outcome, [&] { return decoder_->AnalyzeBitmap(bmp); });
                if (result == decoder::kResultRejected) {
                    outcome.SymbolFoundInSome =
                        outcome.SymbolFoundInSome || decoder_->Reading().FinderFound;
                    if (request.FrameFailed) request.FrameFailed(number, nullptr, *decoder_);
                    return;
                }
            } catch (const decoder::DecodeError& error) {
                outcome.SymbolFoundInSome = outcome.SymbolFoundInSome ||
                                            picture::ClassifyFailedRead(error, *decoder_, read) ==
                                                picture::FailedRead::SymbolFound;
                if (request.FrameFailed) request.FrameFailed(number, &error, *decoder_);
                return;
            }
            for (const decoder::SymbolRead& symbol : decoder_->Reading().Reads)
                outcome.Reads.push_back({symbol, number, std::nullopt, std::nullopt});
        });
    if (!outcome.Reads.empty()) {
        outcome.End = ReadEnd::Read;
    } else if (unread) {
        outcome.End = ReadEnd::Unreadable;
        outcome.Picture = unread->Error;
        outcome.PictureNumber = unread->Number;
    } else {
        outcome.End = ReadEnd::NoneRead;
    }
}

}  // namespace velmira::library

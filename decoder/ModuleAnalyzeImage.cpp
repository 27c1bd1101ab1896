#include "decoder/ModuleAnalyzeImage.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <numeric>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/decode/DecodeStages.h"
#include "decoder/decode/DecodeSymbol.h"
#include "decoder/designed/BitmapReader.h"
#include "decoder/locate/AnywhereSymbolLocator.h"
#include "decoder/locate/ExactSymbolLocator.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/MicroQrLocator.h"
#include "decoder/locate/RmqrLocator.h"
#include "decoder/locate/ScaledSymbolLocator.h"
#include "decoder/locate/SymbolLocator.h"
#include "decoder/locate/photo/PhotoSymbolLocator.h"

namespace velmira::decoder {

namespace {

// The designed locator and sampler, exact or scaled: ModuleMatrix filled, or the size
// rejection, which the caller shows or holds back.
std::optional<SizeRejection> LocateExactly(DecodeContext& c, Sampling sampling,
                                           SymbolCorners& corners) {
    return sampling == Sampling::Exact ? LocateExactBox(c, corners) : LocateScaledBox(c, corners);
}

// The locators of a profile that looks beyond the designed box, in the order they are tried:
// the first whose candidates give a verified read gives the picture's reads.
std::vector<std::unique_ptr<Locator>> LocatorsFor(const ReadOptions& options) {
    std::vector<std::unique_ptr<Locator>> locators;
    if (options.Locator == ReadOptions::Locate::Auto) {
        // A symbol alone in the picture reads as the designed reader reads it, at its cost.
        if (options.Sampler == Sampling::Exact) {
            locators.push_back(std::make_unique<ExactSymbolLocator>());
        } else {
            locators.push_back(std::make_unique<ScaledSymbolLocator>());
        }
    }
    locators.push_back(std::make_unique<AnywhereSymbolLocator>());
    // The full profile tries every sampler it has: a lone symbol drawn at 1 px a module and
    // resized by a display's scaling reads on the scaled grid where neither the exact grid
    // nor the finders' verified anything.
    if (options.Locator == ReadOptions::Locate::Auto && options.Sampler == Sampling::Exact &&
        options.Outcomes == ReadOptions::Profile::Full) {
        locators.push_back(std::make_unique<ScaledSymbolLocator>(true));
    }
    // Symbols at any angle or under a perspective, last: only where nothing above verified.
    if (options.Outcomes == ReadOptions::Profile::Full) {
        locators.push_back(std::make_unique<PhotoSymbolLocator>());
    }
    return locators;
}

// The locators of the other symbol types (Micro QR, rMQR), which the full profile runs beside
// the QR Code locators, whatever those read: a picture may hold symbols of several types.
std::vector<std::unique_ptr<Locator>> OtherTypeLocatorsFor(const ReadOptions& options) {
    std::vector<std::unique_ptr<Locator>> locators;
    if (options.Outcomes != ReadOptions::Profile::Full) return locators;
    locators.push_back(std::make_unique<MicroQrLocator>());
    locators.push_back(std::make_unique<RmqrLocator>());
    return locators;
}

// Where the designed locator's symbol lies and how it was sampled.
void PlaceExactRead(SymbolRead& r, const SymbolCorners& corners, Sampling sampling) {
    r.Sampling = sampling == Sampling::Exact ? SamplingKind::Exact : SamplingKind::Scaled;
    r.Locator = LocatorKind::Exact;
    r.Corners = corners;
}

std::string Enumerate(const std::vector<int>& numbers) {
    std::string text;
    for (std::size_t k = 0; k < numbers.size(); ++k) {
        text += k == 0 ? "" : k + 1 == numbers.size() ? " and " : ", ";
        text += std::to_string(numbers[k]);
    }
    return text;
}

// Why a check that ran did not pass, as "blocks 2 and 5 of 8 not codewords".
std::string DamageOf(const IntegrityReport& r) {
    std::vector<int> damaged;
    for (std::size_t b = 0; b < r.Blocks.size(); ++b) {
        if (r.Blocks[b].Errors != 0) damaged.push_back(static_cast<int>(b) + 1);
    }
    std::string text;
    if (!damaged.empty()) {
        text = (damaged.size() == 1 ? "block " : "blocks ") + Enumerate(damaged) + " of " +
               std::to_string(r.Blocks.size()) + " not codewords";
    }
    if (!r.Format.FirstValid) {
        text += (text.empty() ? "" : "; ") + std::string("the first format copy is no codeword");
    }
    return text;
}

// "version 2-L" for QR Code, "M2-L" for Micro QR, "R13x77-M" for rMQR.
std::string SymbolName(SymbolType type, int version, int width, int height,
                       std::optional<ErrorCorrectionLevel> level) {
    return (type == SymbolType::QrCode ? "version " : "") +
           VersionName(type, version, width, height) +
           (level ? "-" + std::string(LevelName(*level)) : std::string());
}

// Why a sampled symbol whose decoding stopped is not read.
std::string StoppedReason(const SymbolFailure& f, const SampledSymbol& s, bool correct) {
    const std::string name = SymbolName(s.Type, f.Version, s.Size, s.Height, f.EcLevel);
    if (f.Integrity.Checked && !correct && !f.Integrity.Intact) {
        return name + ": " + DamageOf(f.Integrity);
    }
    return name + ": " + f.Error.Detail();
}

// Why a sampled symbol that decoded is not read: the check it failed.
std::string UnverifiedReason(const SymbolRead& r) {
    return SymbolName(r.Type, r.Version, r.Width, r.Height, r.EcLevel) + ", mask " +
           std::to_string(r.MaskPattern) + ": " + DamageOf(r.Integrity);
}

// Whether a symbol's corners lie past the picture's edge by more than half a module: the
// rounding of a symbol drawn against the edge stays within that.
bool PastTheEdge(const SymbolRead& r, const DecodeContext& picture) {
    const double width = picture.ImageWidth.Value();
    const double height = picture.ImageHeight.Value();
    const double slack = std::max(r.ModulePitchX, r.ModulePitchY) / 2;
    return std::ranges::any_of(r.Corners, [&](const PicturePoint& p) {
        return p.X < -slack || p.Y < -slack || p.X > width + slack || p.Y > height + slack;
    });
}

// Reading order: top to bottom, then left to right, by each symbol's own top-left corner;
// symbols whose corners lie within half a symbol of each other in height share a line.
std::vector<std::size_t> ReadingOrder(const std::vector<SymbolRead>& reads) {
    std::vector<std::size_t> order(reads.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const auto top = [&](std::size_t k) { return reads[k].Corners[0]; };
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return top(a).Y < top(b).Y; });
    for (std::size_t line = 0; line < order.size();) {
        const SymbolRead& first = reads[order[line]];
        const double half = std::hypot(first.Corners[3].X - first.Corners[0].X,
                                       first.Corners[3].Y - first.Corners[0].Y) /
                            2;
        std::size_t end = line + 1;
        while (end < order.size() && top(order[end]).Y - top(order[line]).Y < half)
            ++end;
        std::stable_sort(order.begin() + static_cast<std::ptrdiff_t>(line),
                         order.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](std::size_t a, std::size_t b) { return top(a).X < top(b).X; });
        line = end;
    }
    return order;
}

[[noreturn]] void NothingRead(const PictureReading& reading) {
    if (!reading.FinderFound) {
        throw DecodeError(DecodeErrorKind::NoFinder, "no QR Code symbol found");
    }
    throw DecodeError(DecodeErrorKind::Damaged,
                      "a QR Code symbol was found but it is damaged beyond correction");
}

// An unverified read worth keeping from a candidate: a format copy that is a codeword as
// sampled, so that the candidate's orientation and mirroring are the symbol's and not a
// reading of it turned otherwise, whose format correction gives any level and mask.
bool KeepsUnverified(const SymbolRead& read) {
    return read.Integrity.Format.FirstValid || read.Integrity.Format.SecondValid;
}

// The reads of one locator, in reading order, and the candidates it dropped.
struct LocatorReads {
    std::vector<SymbolRead> Reads;
    std::vector<DroppedCandidate> Dropped;
    std::optional<SymbolRead> Unverified;  // the first candidate that decoded unverified
};

// Samples and decodes the candidates of `locator`. Each candidate belongs to one group, so a
// group's candidates belong to no other read; of a group only its first reading is tried
// when that one is read, and a group read no way is dropped once, with the reason of the
// reading that came further (a sampled symbol further than a refused one).
void ReadCandidates(Locator& locator, LocatorPicture& picture, const DecodeSettings& settings,
                    DecodeWorkspace& workspace, LocatorReads& out) {
    const std::size_t count = locator.Find(picture);
    std::optional<DroppedCandidate> drop;
    int dropProgress = -1;
    std::optional<int> lastRead;
    for (std::size_t k = 0; k < count; ++k) {
        const int group = locator.GroupOf(k);
        if (group == lastRead) continue;
        CandidateSample sample = locator.Sample(picture, k);
        int progress = 0;
        std::string reason = std::move(sample.Refusal);
        if (sample.Symbol) {
            progress = 1;
            DecodeResult decoded = DecodeSymbol(*sample.Symbol, settings, workspace);
            if (SymbolRead* read = std::get_if<SymbolRead>(&decoded)) {
                // A read that decoded is the symbol's own data when its integrity check passed:
                // every block a codeword and the first format copy valid, or, with
                // correction, every block corrected (CorrectCodewords and
                // CorrectFormatInformation refuse anything less).
                if (read->State != ReadState::Damaged) {
                    read->CutByEdge = PastTheEdge(*read, picture.Binarized);
                    out.Reads.push_back(std::move(*read));
                    lastRead = group;
                    drop.reset();
                    dropProgress = -1;
                    continue;
                }
                reason = UnverifiedReason(*read);
                MarkUnverified(*read);
                if (!out.Unverified && KeepsUnverified(*read)) out.Unverified = std::move(*read);
            } else {
                SymbolFailure& failure = std::get<SymbolFailure>(decoded);
                reason = StoppedReason(failure, *sample.Symbol, settings.Correct);
                if (!out.Unverified && failure.Unverified && KeepsUnverified(*failure.Unverified))
                    out.Unverified = std::move(failure.Unverified);
            }
        }
        if (progress > dropProgress) {
            drop = DroppedCandidate{sample.Corners, std::move(reason)};
            dropProgress = progress;
        }
        const bool groupEnds = k + 1 == count || locator.GroupOf(k + 1) != group;
        if (groupEnds && drop) {
            out.Dropped.push_back(std::move(*drop));
            drop.reset();
            dropProgress = -1;
        }
    }
    const std::vector<std::size_t> order = ReadingOrder(out.Reads);
    std::vector<SymbolRead> sorted;
    sorted.reserve(order.size());
    for (const std::size_t k : order)
        sorted.push_back(std::move(out.Reads[k]));
    out.Reads = std::move(sorted);
}

// The grey levels read in the binarization's pass when the anywhere locator is sure to need
// them: always when it alone reads, and in auto when the dark pixels' box looks too oblong
// for the exact locator. A picture the exact locator reads costs what the designed reader
// costs.
class LuminanceWhenNeeded final : public LuminanceAlongside {
public:
    LuminanceWhenNeeded(LuminanceGrid& luminance, BlockExtremes& blocks, bool always, bool& made)
        : LuminanceAlongside(luminance, blocks), always_(always), made_(made) {}
    bool Begin(const DecodeContext& context) override {
        made_ = (always_ || DarkBoxLooksOblong(context)) && LuminanceAlongside::Begin(context);
        return made_;
    }

private:
    bool always_;
    bool& made_;
};

}  // namespace

ModuleAnalyzeImage::ModuleAnalyzeImage(MessageBoxPort& messages, ReadOptions options)
    : messages_(messages), options_(options) {
    context_.Text = options.Text;
}

const std::string& ModuleAnalyzeImage::DecodedText() const {
    // The full profile's text is a verified read's alone: the stages' text of a symbol that
    // did not verify is Reading().Unverified's, where it is anywhere.
    static const std::string kNone;
    if (!reading_.Reads.empty()) return reading_.Reads.front().DecodedText;
    return options_.Outcomes == ReadOptions::Profile::Full ? kNone : context_.DecodedText;
}

std::int16_t ModuleAnalyzeImage::AnalyzeImage(const std::string& path) {
    BeginRead();
    LuminanceWhenNeeded luminance(reading_.Luminance, blocks_,
                                  options_.Locator == ReadOptions::Locate::Anywhere,
                                  luminanceRead_);
    StoredRowReader* alongside = WantsLuminanceAlongside() ? &luminance : nullptr;
    InStage(DecodeStage::ReadBitmap, [&] { ReadBitmap(context_, path, alongside); });
    return AnalyzeLoaded(context_.FileBytes.Bytes());
}

std::int16_t ModuleAnalyzeImage::AnalyzeBitmap(std::span<const std::uint8_t> fileBytes) {
    BeginRead();
    LuminanceWhenNeeded luminance(reading_.Luminance, blocks_,
                                  options_.Locator == ReadOptions::Locate::Anywhere,
                                  luminanceRead_);
    StoredRowReader* alongside = WantsLuminanceAlongside() ? &luminance : nullptr;
    InStage(DecodeStage::ReadBitmap, [&] { ReadBitmapBytes(context_, fileBytes, alongside); });
    return AnalyzeLoaded(fileBytes);
}

std::int16_t ModuleAnalyzeImage::AnalyzeLuminance(const LuminanceRows& rows) {
    BeginRead();
    InStage(DecodeStage::ReadPixels,
            [&] { ReadLuminanceRows(context_, rows, reading_.Luminance, blocks_, dark_); });
    luminanceRead_ = true;
    return AnalyzeLoaded({});
}

std::int16_t ModuleAnalyzeImage::AnalyzeRows(long long width, long long height,
                                             const std::function<void(PixelSink&)>& decode) {
    BeginRead();
    InStage(DecodeStage::ReadPixels,
            [&] { BeginPixelRows(context_, width, height, reading_.Luminance, blocks_, dark_); });
    PixelSink sink(dark_, reading_.Luminance, blocks_);
    InStage(DecodeStage::ReadPixels, [&] {
        decode(sink);
        if (sink.RowsGiven() < height) {
            throw DecodeError(DecodeErrorKind::File, "the picture gave %1 of its %2 rows",
                              {std::to_string(sink.RowsGiven()), std::to_string(height)});
        }
    });
    luminanceRead_ = true;
    return AnalyzeLoaded({});
}

// The auto reads that go through RejectionFromRows, and the anywhere ones.
bool ModuleAnalyzeImage::WantsLuminanceAlongside() const {
    return options_.Locator == ReadOptions::Locate::Anywhere ||
           (options_.Locator == ReadOptions::Locate::Auto && options_.Sampler == Sampling::Exact);
}

// What a read reports beyond its result is its own, whichever stage it stops at.
void ModuleAnalyzeImage::BeginRead() {
    ForgetSymbol();
    reading_.Clear();
    luminanceRead_ = false;
    dark_.Forget();
}

void ModuleAnalyzeImage::ForgetSymbol() {
    context_.Integrity = IntegrityReport{};
    context_.Segments.clear();
}

void ModuleAnalyzeImage::RefuseUnreadableSize(long long width, long long height) {
    InStage(DecodeStage::ReadBitmap, [&] { RequireReadableSize(width, height); });
}

std::int16_t ModuleAnalyzeImage::AnalyzeLoaded(std::span<const std::uint8_t> fileBytes) {
    if (options_.Locator == ReadOptions::Locate::Exact) return AnalyzeBinarized();
    return ReadWithLocators(fileBytes);
}

std::int16_t ModuleAnalyzeImage::AnalyzeBinarized() {
    DecodeContext& c = context_;
    if (dark_.Pending()) dark_.MakeMask(c.PixelMask);
    const bool full = options_.Outcomes == ReadOptions::Profile::Full;
    SymbolCorners corners{};
    if (const std::optional<SizeRejection> rejection =
            LocateExactly(c, options_.Sampler, corners)) {
        // The full profile warns of nothing: a box of no symbol's size is no symbol.
        if (full) {
            if (options_.Locator == ReadOptions::Locate::Exact) {
                reading_.Tried.push_back({LocatorKind::Exact, RejectedOutcome(*rejection)});
            }
            InStage(options_.Sampler == Sampling::Exact ? DecodeStage::LocateSymbol
                                                        : DecodeStage::LocateScaledSymbol,
                    [&] { NothingRead(reading_); });
        }
        messages_.ShowWarning(rejection->Text, rejection->Title);
        return kResultRejected;
    }
    std::int16_t result = 0;
    try {
        result = DecodeSampledModules(c, options_.Correct, full);
    } catch (const DecodeError& e) {
        if (full && options_.Correct && RefusedCodewords(e)) {
            if (std::optional<SymbolRead> unverified = UnverifiedReadOfContext(c)) {
                PlaceExactRead(*unverified, corners, options_.Sampler);
                reading_.Unverified = std::move(unverified);
            }
        }
        throw;
    }
    SymbolRead read = ReadOfContext(c, result);
    read.State = StateOf(read.Integrity, options_.Correct);
    PlaceExactRead(read, corners, options_.Sampler);
    reading_.FinderFound = true;
    if (full && read.State == ReadState::Damaged) {
        // Read as it stands and not intact: never a read of the full profile, which verifies
        // every one; its text is kept apart.
        const std::string damage = DamageOf(read.Integrity);
        MarkUnverified(read);
        reading_.Unverified = std::move(read);
        InStage(DecodeStage::CheckIntegrity,
                [&] { throw DecodeError(DecodeErrorKind::Damaged, damage); });
    }
    reading_.Reads.push_back(std::move(read));
    return result;
}

std::int16_t ModuleAnalyzeImage::ReadWithLocators(std::span<const std::uint8_t> fileBytes) {
    const bool full = options_.Outcomes == ReadOptions::Profile::Full;
    // In auto, whatever stops a locator leaves the next to look, and the exact locator's
    // outcome to report; the anywhere locator alone raises it.
    const bool others = options_.Locator == ReadOptions::Locate::Auto;
    const DecodeSettings settings{options_.Text, options_.Correct, full};
    LocatorPicture picture{context_, fileBytes, blocks_, luminanceRead_, reading_, &dark_};
    for (const std::unique_ptr<Locator>& locator : LocatorsFor(options_)) {
        LocatorReads found;
        try {
            ReadCandidates(*locator, picture, settings, workspace_, found);
        } catch (const DecodeError& e) {
            std::ranges::move(found.Dropped, std::back_inserter(reading_.Dropped));
            if (!others) throw;
            reading_.Tried.push_back({locator->Kind(), e.Detail()});
            continue;
        }
        if (!reading_.Unverified) reading_.Unverified = std::move(found.Unverified);
        if (!found.Reads.empty()) {
            reading_.Unverified.reset();
            std::ranges::move(found.Dropped, std::back_inserter(reading_.Dropped));
            reading_.Reads = std::move(found.Reads);
            reading_.FinderFound = true;
            break;
        }
        reading_.Tried.push_back({locator->Kind(), locator->NothingRead(reading_, found.Dropped)});
        std::ranges::move(found.Dropped, std::back_inserter(reading_.Dropped));
    }
    ReadOtherTypes(picture, settings);
    if (!reading_.Reads.empty()) {
        reading_.Unverified.reset();
        return reading_.Reads.front().Result;
    }
    ForgetSymbol();
    if (others) {
        // Nothing verified: the exact locator's outcome, its error raised or its unverified
        // read given, as the designed reader gives them; its size rejection warned of in the
        // designed profile, and in the full one no symbol found. The mask is unchanged.
        if (!full) return AnalyzeBinarized();
        try {
            return AnalyzeBinarized();
        } catch (const DecodeError& e) {
            // Where no finder pattern lay as a symbol's either, what the exact locator
            // stumbled on while it looked (a picture without a dark pixel) is no symbol found.
            if (LooksForSymbol(e.Stage()) && !reading_.FinderFound) {
                InStage(e.Stage(), [&] { NothingRead(reading_); });
            }
            throw;
        }
    }
    InStage(DecodeStage::ReadAnywhere, [&] { NothingRead(reading_); });
    return kResultRejected;  // not reached
}

// The symbols of the other types are added to whatever the QR Code locators read, and all are
// put in reading order again. A locator of theirs that cannot look at the picture reads none.
void ModuleAnalyzeImage::ReadOtherTypes(LocatorPicture& picture, const DecodeSettings& settings) {
    const std::vector<std::unique_ptr<Locator>> others = OtherTypeLocatorsFor(options_);
    if (others.empty()) return;
    for (const std::unique_ptr<Locator>& locator : others) {
        LocatorReads found;
        try {
            ReadCandidates(*locator, picture, settings, workspace_, found);
        } catch (const DecodeError& e) {
            reading_.Tried.push_back({locator->Kind(), e.Detail()});
        }
        std::ranges::move(found.Dropped, std::back_inserter(reading_.Dropped));
        if (found.Reads.empty()) continue;
        std::ranges::move(found.Reads, std::back_inserter(reading_.Reads));
        reading_.FinderFound = true;
    }
    std::vector<SymbolRead> sorted;
    sorted.reserve(reading_.Reads.size());
    for (const std::size_t k : ReadingOrder(reading_.Reads))
        sorted.push_back(std::move(reading_.Reads[k]));
    reading_.Reads = std::move(sorted);
}

}  // namespace velmira::decoder

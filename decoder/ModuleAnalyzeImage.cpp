#include "decoder/ModuleAnalyzeImage.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "decoder/BitStringConversions.h"
#include "decoder/BitmapReader.h"
#include "decoder/BlockLayout.h"
#include "decoder/CandidateGrid.h"
#include "decoder/CandidateSampler.h"
#include "decoder/CodewordReader.h"
#include "decoder/FinderPatterns.h"
#include "decoder/FormatInformation.h"
#include "decoder/FunctionPatterns.h"
#include "decoder/IntegrityCheck.h"
#include "decoder/LuminanceReader.h"
#include "decoder/ModuleSampler.h"
#include "decoder/ScaledSampler.h"
#include "decoder/SegmentDecoder.h"
#include "decoder/SymbolCandidates.h"
#include "decoder/SymbolLocator.h"
#include "decoder/SymbolSize.h"

namespace velmira::decoder {

namespace {

// Runs one stage and, should it fail, records its name in the error on the way out.
template <typename Stage>
auto Run(const char* name, Stage stage) {
    try {
        return stage();
    } catch (DecodeError& e) {
        e.SetStage(name);
        throw;
    }
}

SymbolCorners BoxCorners(double left, double top, double width, double height) {
    return {PicturePoint{left, top}, PicturePoint{left + width, top},
            PicturePoint{left + width, top + height}, PicturePoint{left, top + height}};
}

// The designed locator and sampler, exact or scaled: ModuleMatrix filled, or the size
// rejection, which the caller shows or holds back.
std::optional<SizeRejection> LocateExactly(DecodeContext& c, ModuleAnalyzeImage::Sampling sampling,
                                           SymbolCorners& corners) {
    if (sampling == ModuleAnalyzeImage::Sampling::Exact) {
        const LocateOutcome located = Run("LocateSymbol", [&] { return LocateSymbol(c); });
        if (located.Rejection) return located.Rejection;
        Run("SampleModules", [&] { SampleModules(c, located.Box); });
        const double side =
            static_cast<double>(located.Box.ModulePitch.Value()) * c.SymbolSize.Value();
        corners = BoxCorners(located.Box.BoxLeft.Value(), located.Box.BoxTop.Value(), side, side);
    } else {
        const ScaledLocateOutcome located =
            Run("LocateScaledSymbol", [&] { return LocateScaledSymbol(c); });
        if (located.Rejection) return located.Rejection;
        Run("SampleScaledModules", [&] { SampleScaledModules(c, located.Grid); });
        const double n = c.SymbolSize.Value();
        corners = BoxCorners(located.Grid.Left, located.Grid.Top, n * located.Grid.PitchX,
                             n * located.Grid.PitchY);
    }
    return std::nullopt;
}

// The designed stages after sampling, whichever locator sampled ModuleMatrix. With
// `trustedFormat` a symbol whose format copies both lie beyond correction stops there, as it
// does under correction.
std::int16_t DecodeSampled(DecodeContext& c, bool correct, bool trustedFormat = false) {
    Run("ReadFormatInformation", [&] { ReadFormatInformation(c); });
    Run("KeepSampledModules", [&] { KeepSampledModules(c); });
    if (correct) {
        Run("CorrectFormatInformation", [&] { CorrectFormatInformation(c); });
    } else if (trustedFormat) {
        Run("CheckFormatInformation", [&] { (void)TrustedFormat(c); });
    }
    Run("MarkFunctionPatterns", [&] { MarkFunctionPatterns(c, c.Version); });
    Run("BuildBlockLayout", [&] { BuildBlockLayout(c, c.Version, c.EcLevel); });
    Run("ReadCodewords", [&] { ReadCodewords(c); });
    Run("CheckIntegrity", [&] { CheckIntegrity(c); });
    if (correct) Run("CorrectCodewords", [&] { CorrectCodewords(c); });
    Run("BuildBitStream", [&] { BuildBitStream(c); });
    return Run("DecodeSegments", [&] { return DecodeSegments(c).Value(); });
}

// A read that decoded is the symbol's own data when its integrity check passed: every block
// a codeword and the first format copy valid, or, with correction, every block corrected
// (CorrectCodewords and CorrectFormatInformation refuse anything less).
bool Verified(const DecodeContext& c, bool correct) {
    return c.Integrity.Checked && (correct || c.Integrity.Intact);
}

SymbolRead ReadOf(const DecodeContext& c, std::int16_t result) {
    SymbolRead r;
    r.Result = result;
    r.DecodedText = c.DecodedText;
    r.Version = c.Version.Value();
    r.EcLevel = c.EcLevel;
    r.MaskPattern = c.MaskPattern.Value();
    r.Integrity = c.Integrity;
    r.Segments = c.Segments;
    r.BytesReadIn = c.BytesReadIn;
    r.UnknownEci = c.UnknownEci;
    r.ModulePitchX = c.ModulePitchX;
    r.ModulePitchY = c.ModulePitchY;
    r.SampledModules = c.SampledModules;
    return r;
}

SymbolRead ExactRead(const DecodeContext& c, std::int16_t result, const SymbolCorners& corners,
                     ModuleAnalyzeImage::Sampling sampling) {
    SymbolRead r = ReadOf(c, result);
    r.Sampling = sampling == ModuleAnalyzeImage::Sampling::Exact ? "exact" : "scaled";
    r.Locator = "exact";
    r.Corners = corners;
    return r;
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

std::string SymbolName(const DecodeContext& c) {
    return "version " + std::to_string(c.Version.Value()) +
           (c.EcLevel.empty() ? "" : "-" + c.EcLevel);
}

// Why a sampled symbol whose decoding stopped at `error` is not read.
std::string StoppedReason(const DecodeContext& c, bool correct, const DecodeError& error) {
    if (c.Integrity.Checked && !correct && !c.Integrity.Intact) {
        return SymbolName(c) + ": " + DamageOf(c.Integrity);
    }
    return SymbolName(c) + ": " + error.Detail();
}

// Why a sampled symbol that decoded is not read: the check it failed.
std::string UnverifiedReason(const DecodeContext& c) {
    return SymbolName(c) + ", mask " + std::to_string(c.MaskPattern.Value()) + ": " +
           DamageOf(c.Integrity);
}

std::string RejectedOutcome(const SizeRejection& rejection) {
    return "the box of the dark pixels rejected: " + rejection.Title + ": " + rejection.Text;
}

std::string Counted(std::size_t n, const std::string& thing) {
    return std::to_string(n) + " " + thing + (n == 1 ? "" : "s");
}

// What the anywhere locator made of a picture where it read nothing.
std::string NothingFoundAnywhere(std::size_t finders, std::size_t candidates) {
    if (finders == 0) return "no finder pattern";
    const std::string seen = Counted(finders, "finder pattern");
    if (candidates == 0) return seen + ", no three lying as a symbol's";
    return seen + ", " + Counted(candidates, "candidate") + ", none read";
}

// One candidate tried as a symbol: read when its checks pass, else why not and how far it
// came (0 no module count, 1 decoded no further than its check, for the reason to keep).
struct Attempt {
    bool Read = false;
    std::int16_t Result = 0;
    int Modules = 0;
    int Progress = 0;
    std::string Reason;
};

Attempt TryCandidate(DecodeContext& c, const SymbolCandidate& candidate, bool correct) {
    Attempt a;
    const ModuleCountChoice choice = Run("ChooseModuleCount", [&] {
        return ChooseModuleCount(c.Luminance, candidate, c.ModuleMatrix);
    });
    if (choice.Modules == 0) {
        a.Modules = candidate.Modules;
        a.Reason = choice.Refusal;
        return a;
    }
    const int n = choice.Modules;
    a.Modules = n;
    a.Progress = 1;
    c.SymbolSize = c.SymbolHeight = Int16(n);
    c.Version = Int16(VersionOfSize(n));
    const double between = n - 7;
    c.ModulePitchX = std::hypot(candidate.TopRight.X - candidate.TopLeft.X,
                                candidate.TopRight.Y - candidate.TopLeft.Y) /
                     between;
    c.ModulePitchY = std::hypot(candidate.BottomLeft.X - candidate.TopLeft.X,
                                candidate.BottomLeft.Y - candidate.TopLeft.Y) /
                     between;
    c.Integrity = IntegrityReport{};
    c.Segments.clear();
    try {
        a.Result = DecodeSampled(c, correct);
    } catch (const DecodeError& e) {
        a.Reason = StoppedReason(c, correct, e);
        return a;
    }
    if (!Verified(c, correct)) {
        a.Reason = UnverifiedReason(c);
        return a;
    }
    a.Read = true;
    return a;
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

[[noreturn]] void NothingRead(const DecodeContext& c) {
    if (!c.FinderFound) {
        throw DecodeError(DecodeErrorKind::NoFinder, "no QR Code symbol found");
    }
    throw DecodeError(DecodeErrorKind::Damaged,
                      "a QR Code symbol was found but it is damaged beyond correction");
}

}  // namespace

ModuleAnalyzeImage::ModuleAnalyzeImage(MessageBoxPort& messages, ReadOptions options)
    : messages_(messages), options_(options) {
    context_.Text = options.Text;
}

namespace {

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

std::int16_t ModuleAnalyzeImage::AnalyzeImage(const std::string& path) {
    BeginRead();
    LuminanceWhenNeeded luminance(context_.Luminance, blocks_,
                                  options_.Locator == ReadOptions::Locate::Anywhere,
                                  luminanceRead_);
    StoredRowReader* alongside = WantsLuminanceAlongside() ? &luminance : nullptr;
    Run("ReadBitmap", [&] { ReadBitmap(context_, path, alongside); });
    return AnalyzeLoaded(context_.FileBytes.Bytes());
}

std::int16_t ModuleAnalyzeImage::AnalyzeBitmap(std::span<const std::uint8_t> fileBytes) {
    BeginRead();
    LuminanceWhenNeeded luminance(context_.Luminance, blocks_,
                                  options_.Locator == ReadOptions::Locate::Anywhere,
                                  luminanceRead_);
    StoredRowReader* alongside = WantsLuminanceAlongside() ? &luminance : nullptr;
    Run("ReadBitmap", [&] { ReadBitmapBytes(context_, fileBytes, alongside); });
    return AnalyzeLoaded(fileBytes);
}

// The auto reads that go through RejectionFromRows, and the anywhere ones.
bool ModuleAnalyzeImage::WantsLuminanceAlongside() const {
    return options_.Locator == ReadOptions::Locate::Anywhere ||
           (options_.Locator == ReadOptions::Locate::Auto && options_.Sampler == Sampling::Exact);
}

// What a read reports beyond its result is its own, whichever stage it stops at.
void ModuleAnalyzeImage::BeginRead() {
    ForgetSymbol();
    context_.Reads.clear();
    context_.Dropped.clear();
    context_.Tried.clear();
    context_.FinderFound = false;
    context_.Finders.clear();
    luminanceRead_ = false;
}

void ModuleAnalyzeImage::ForgetSymbol() {
    context_.Integrity = IntegrityReport{};
    context_.Segments.clear();
}

void ModuleAnalyzeImage::RefuseUnreadableSize(long long width, long long height) {
    Run("ReadBitmap", [&] { RequireReadableSize(width, height); });
}

std::int16_t ModuleAnalyzeImage::AnalyzeLoaded(std::span<const std::uint8_t> fileBytes) {
    switch (options_.Locator) {
        case ReadOptions::Locate::Exact:
            break;
        case ReadOptions::Locate::Anywhere:
            return AnalyzeAnywhere(fileBytes);
        case ReadOptions::Locate::Auto:
            return AnalyzeAuto(fileBytes);
    }
    return AnalyzeBinarized();
}

std::int16_t ModuleAnalyzeImage::AnalyzeBinarized() {
    DecodeContext& c = context_;
    const bool full = options_.Outcomes == ReadOptions::Profile::Full;
    SymbolCorners corners{};
    if (const std::optional<SizeRejection> rejection =
            LocateExactly(c, options_.Sampler, corners)) {
        // The full profile warns of nothing: a box of no symbol's size is no symbol.
        if (full) {
            if (options_.Locator == ReadOptions::Locate::Exact) {
                c.Tried.push_back({LocatorKind::Exact, RejectedOutcome(*rejection)});
            }
            Run(options_.Sampler == Sampling::Exact ? "LocateSymbol" : "LocateScaledSymbol",
                [&] { NothingRead(c); });
        }
        messages_.ShowWarning(rejection->Text, rejection->Title);
        return kResultRejected;
    }
    const std::int16_t result = DecodeSampled(c, options_.Correct, full);
    c.Reads.push_back(ExactRead(c, result, corners, options_.Sampler));
    c.FinderFound = true;
    return result;
}

std::int16_t ModuleAnalyzeImage::AnalyzeAuto(std::span<const std::uint8_t> fileBytes) {
    DecodeContext& c = context_;
    const bool full = options_.Outcomes == ReadOptions::Profile::Full;
    // A symbol alone in the picture reads as the designed reader reads it, at its cost.
    LocatorTried exact{LocatorKind::Exact, {}};
    bool sampled = false;
    try {
        SymbolCorners corners{};
        // A page whose dark pixels the designed locator would reject as a symbol's box goes
        // straight to the anywhere locator, without walking the mask's columns.
        std::optional<SizeRejection> rejection;
        if (options_.Sampler == Sampling::Exact) {
            rejection = Run("LocateSymbol", [&] { return RejectionFromRows(c); });
        }
        if (!rejection) rejection = LocateExactly(c, options_.Sampler, corners);
        if (rejection) {
            exact.Outcome = RejectedOutcome(*rejection);
        } else {
            sampled = true;
            const std::int16_t result = DecodeSampled(c, options_.Correct, full);
            if (Verified(c, options_.Correct)) {
                c.Reads.push_back(ExactRead(c, result, corners, options_.Sampler));
                c.FinderFound = true;
                return result;
            }
            exact.Outcome = UnverifiedReason(c);
        }
    } catch (const DecodeError& e) {
        // Reported below as the designed reader reports it, unless a symbol is verified.
        exact.Outcome = sampled ? StoppedReason(c, options_.Correct, e) : e.Detail();
    }
    c.Tried.push_back(std::move(exact));
    try {
        ReadAnywhere(fileBytes);
    } catch (const DecodeError& e) {
        // The picture passed the bitmap reader; whatever stops the anywhere locator leaves
        // the exact locator's outcome to report.
        c.Reads.clear();
        c.Tried.push_back({LocatorKind::Anywhere, e.Detail()});
    }
    if (!c.Reads.empty()) return c.Reads.front().Result;
    // Nothing verified: the exact locator's outcome, its error raised or its unverified read
    // given, as the designed reader gives them; its size rejection warned of in the designed
    // profile, and in the full one no symbol found. The mask is unchanged.
    ForgetSymbol();
    if (!full) return AnalyzeBinarized();
    try {
        return AnalyzeBinarized();
    } catch (const DecodeError& e) {
        // Where no finder pattern lay as a symbol's either, what the exact locator stumbled
        // on while it looked (a picture without a dark pixel) is no symbol found.
        const bool looking = e.Stage() == "LocateSymbol" || e.Stage() == "SampleModules" ||
                             e.Stage() == "LocateScaledSymbol" ||
                             e.Stage() == "SampleScaledModules";
        if (looking && !c.FinderFound) Run(e.Stage().c_str(), [&] { NothingRead(c); });
        throw;
    }
}

std::int16_t ModuleAnalyzeImage::AnalyzeAnywhere(std::span<const std::uint8_t> fileBytes) {
    ReadAnywhere(fileBytes);
    if (!context_.Reads.empty()) return context_.Reads.front().Result;
    ForgetSymbol();
    Run("ReadAnywhere", [&] { NothingRead(context_); });
    return kResultRejected;  // not reached
}

void ModuleAnalyzeImage::ReadAnywhere(std::span<const std::uint8_t> fileBytes) {
    DecodeContext& c = context_;
    if (!luminanceRead_) {
        Run("ReadLuminance", [&] { ReadLuminance(c, fileBytes, c.Luminance, blocks_); });
    }
    const std::vector<SymbolCandidate> candidates = Run("GroupFinders", [&] {
        const LocalThreshold threshold(std::move(blocks_));
        const std::vector<FinderPattern> finders = FindFinderPatterns(c.Luminance, threshold);
        c.Finders.clear();
        for (const FinderPattern& f : finders)
            c.Finders.push_back(FinderSeen{PicturePoint{f.X, f.Y}, f.Module()});
        return GroupFinders(finders, c.Luminance);
    });
    luminanceRead_ = false;  // the blocks are spent
    c.FinderFound = !candidates.empty();
    // Each finder belongs to one group, so a group's finders belong to no other read; of a
    // group only its normal reading is tried when that one is read, and a group read neither
    // way is dropped once, with the reason of the reading that came further.
    std::vector<std::size_t> readFrom;  // the candidate of each read
    std::optional<DroppedCandidate> drop;
    int dropProgress = -1;
    int lastRead = -1;
    std::size_t lastTried = candidates.size();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const SymbolCandidate& candidate = candidates[k];
        if (candidate.Group == lastRead) continue;
        const Attempt a = TryCandidate(c, candidate, options_.Correct);
        lastTried = k;
        if (a.Read) {
            SymbolRead r = ReadOf(c, a.Result);
            r.Sampling = "anywhere";
            r.Locator = "anywhere";
            r.Corners = CandidateCorners(candidate, a.Modules);
            r.Orientation = candidate.Orientation;
            r.Mirrored = candidate.Mirrored;
            r.Reversed = candidate.Reversed;
            c.Reads.push_back(std::move(r));
            readFrom.push_back(k);
            lastRead = candidate.Group;
            drop.reset();
            dropProgress = -1;
            continue;
        }
        if (a.Progress > dropProgress) {
            drop = DroppedCandidate{CandidateCorners(candidate, a.Modules), a.Reason};
            dropProgress = a.Progress;
        }
        const bool groupEnds =
            k + 1 == candidates.size() || candidates[k + 1].Group != candidate.Group;
        if (groupEnds && drop) {
            c.Dropped.push_back(std::move(*drop));
            drop.reset();
            dropProgress = -1;
        }
    }
    if (c.Reads.empty()) {
        c.Tried.push_back(
            {LocatorKind::Anywhere, NothingFoundAnywhere(c.Finders.size(), c.Dropped.size())});
        return;
    }
    const std::vector<std::size_t> order = ReadingOrder(c.Reads);
    std::vector<SymbolRead> sorted;
    sorted.reserve(order.size());
    for (const std::size_t k : order)
        sorted.push_back(std::move(c.Reads[k]));
    c.Reads = std::move(sorted);
    // The context's own results describe the first read: its candidate is read again unless
    // it was the last one tried.
    const std::size_t first = readFrom[order.front()];
    if (first != lastTried) TryCandidate(c, candidates[first], options_.Correct);
}

}  // namespace velmira::decoder

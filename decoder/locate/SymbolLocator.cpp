#include "decoder/locate/SymbolLocator.h"

#include <algorithm>
#include <span>

#include "decoder/support/Rounding.h"
#include "decoder/support/VectorClones.h"

namespace velmira::decoder {

namespace {

bool RowHasDark(const DecodeContext& c, Int16 y) {
    const auto row = c.PixelMask.Row(y.Value());
    return std::find(row.begin(), row.end(), 1) != row.end();
}

// The first of first, first + step, ... up to and including last that holds a dark pixel;
// -1 when none does.
template <typename HasDark>
Int16 FirstDark(Int16 first, Int16 last, Int16 step, HasDark hasDark) {
    for (Int16 i = first; step > 0 ? i <= last : i >= last; i += step) {
        if (hasDark(i)) return i;
    }
    return -1;
}

// The module pitch: on a symbol the box's top-left corner is the outer corner of the top-left
// finder pattern, whose dark ring is one module wide, so the first light pixel on the
// diagonal lies one module in.
Int16 MeasurePitch(const DecodeContext& c, const SymbolBox& box) {
    for (Int16 m = 1; m <= 10; ++m) {
        if (c.PixelMask(box.BoxLeft + m, box.BoxTop + m) == 0) return m;
    }
    return -1;
}

// Mask rows are tested a chunk at a time, without a branch inside it, so that the test
// vectorizes; the pixel is then found inside the chunk.
constexpr long long kMaskChunk = 32;

// The first x of from .. to - 1 whose mask value is 1; `to` when there is none.
VELMIRA_VECTOR_CLONES
long long FirstMarked(const std::int16_t* pixels, long long from, long long to) {
    long long x = from;
    for (; x + kMaskChunk <= to; x += kMaskChunk) {
        std::int16_t marked = 0;
        for (long long k = 0; k < kMaskChunk; ++k)
            marked = static_cast<std::int16_t>(marked + (pixels[x + k] == 1 ? 1 : 0));
        if (marked != 0) break;
    }
    for (; x < to; ++x) {
        if (pixels[x] == 1) return x;
    }
    return to;
}

// The last x of after + 1 .. from whose mask value is 1; `after` when there is none.
VELMIRA_VECTOR_CLONES
long long LastMarked(const std::int16_t* pixels, long long from, long long after) {
    long long x = from;
    for (; x - kMaskChunk >= after; x -= kMaskChunk) {
        std::int16_t marked = 0;
        for (long long k = 0; k < kMaskChunk; ++k)
            marked = static_cast<std::int16_t>(marked + (pixels[x - k] == 1 ? 1 : 0));
        if (marked != 0) break;
    }
    for (; x > after; --x) {
        if (pixels[x] == 1) return x;
    }
    return after;
}

// The first column of 0 .. last that holds a dark pixel, -1 when none does: the mask is read
// row by row, each row only up to the best column so far, where a walk down each column would
// stride through the whole mask. A column past the picture is refused as reading it would be.
Int16 FirstDarkColumn(const DecodeContext& c, Int16 last) {
    const long long width = c.PixelMask.Width();
    long long best = std::min<long long>(last.Value() + 1, width);
    for (long long y = 0; y < c.PixelMask.Height() && best > 0; ++y)
        best = FirstMarked(c.PixelMask.Row(y).data(), 0, best);
    if (best <= last.Value() && best < width) return static_cast<std::int16_t>(best);
    if (last.Value() >= width) c.PixelMask.At(static_cast<std::int16_t>(width), 0);
    return -1;
}

// The last column of first .. the picture's last that holds a dark pixel, -1 when none does;
// read as FirstDarkColumn reads.
Int16 LastDarkColumn(const DecodeContext& c, Int16 first) {
    const long long width = c.PixelMask.Width();
    long long best = first.Value() - 1;
    for (long long y = 0; y < c.PixelMask.Height() && best < width - 1; ++y)
        best = LastMarked(c.PixelMask.Row(y).data(), width - 1, best);
    return best >= first.Value() ? static_cast<std::int16_t>(best) : -1;
}

}  // namespace

void FindDarkBox(const DecodeContext& context, SymbolBox& box) {
    const DecodeContext& c = context;
    const Int16 halfHeight = RoundedQuotient(c.ImageHeight, 2);
    const Int16 halfWidth = RoundedQuotient(c.ImageWidth, 2);
    const auto row = [&](Int16 y) { return RowHasDark(c, y); };
    box.BoxTop = FirstDark(0, halfHeight, 1, row);
    box.BoxLeft = FirstDarkColumn(c, halfWidth);
    box.BoxBottom = FirstDark(c.ImageHeight - 1, halfHeight, -1, row);
    box.BoxRight = LastDarkColumn(c, halfWidth);
}

std::optional<SizeRejection> CheckSymbolSize(const DecodeContext& context) {
    const DecodeContext& c = context;
    if (c.SymbolSize != c.SymbolHeight)
        return SizeRejection{"縦横のサイズが異なります", "形状異常"};
    // The remainder takes the dividend's sign, so -16 counts as a multiple of 4.
    if (Mod(c.SymbolSize - 17, Int16(4)) != 0) {
        return SizeRejection{"モジュール数が異常です", "サイズ異常"};
    }
    if (Div(c.SymbolSize - 17, Int16(4)) > 40) {
        return SizeRejection{"サイズが大きすぎます", "サイズ異常"};
    }
    return std::nullopt;
}

LocateOutcome LocateSymbol(DecodeContext& context) {
    DecodeContext& c = context;
    LocateOutcome out;
    SymbolBox& box = out.Box;
    FindDarkBox(c, box);
    box.ModulePitch = MeasurePitch(c, box);

    c.SymbolSize = RoundedQuotient(box.BoxRight - box.BoxLeft + 1, box.ModulePitch);
    c.SymbolHeight = RoundedQuotient(box.BoxBottom - box.BoxTop + 1, box.ModulePitch);
    out.Rejection = CheckSymbolSize(c);
    if (!out.Rejection) {
        c.Version = Div(c.SymbolSize - 17, Int16(4));
        c.ModulePitchX = c.ModulePitchY = box.ModulePitch.Value();
    }
    return out;
}

namespace {

// RejectionFromRows over any record of the dark pixels: `rowDark(y)` whether row y holds one,
// `firstDark(y, before)` the row's first dark x below `before` (else `before`),
// `lastDark(y, after)` its last one above `after` (else `after`), `light(x, y)` whether the
// pixel is light.
template <typename RowDark, typename FirstDarkIn, typename LastDarkIn, typename Light>
std::optional<SizeRejection> RejectionFromBox(DecodeContext& c, long long w, long long h,
                                              UnmeasuredPitch unmeasured, RowDark rowDark,
                                              FirstDarkIn firstDark, LastDarkIn lastDark,
                                              Light light) {
    if (w < 2 || h < 2 || w != c.ImageWidth.Value() || h != c.ImageHeight.Value()) {
        return std::nullopt;
    }
    const Int16 halfHeight = RoundedQuotient(c.ImageHeight, 2);
    const Int16 halfWidth = RoundedQuotient(c.ImageWidth, 2);
    const auto row = [&](Int16 y) { return rowDark(y.Value()); };
    SymbolBox box;
    box.BoxTop = FirstDark(0, halfHeight, 1, row);
    box.BoxBottom = FirstDark(c.ImageHeight - 1, halfHeight, -1, row);
    if (box.BoxTop < 0 || box.BoxBottom < 0) return std::nullopt;
    // Rows above the top and below the bottom hold no dark pixel, so the columns' dark pixels
    // all lie in the rows between: the first column with one is the least first dark pixel of
    // those rows, the last column the greatest last one.
    const long long half = halfWidth.Value();
    long long left = half + 1;   // one past the columns that LocateSymbol searches
    long long right = half - 1;  // one before them
    for (long long y = box.BoxTop.Value(); y <= box.BoxBottom.Value(); ++y) {
        left = firstDark(y, left);
        right = lastDark(y, right);
    }
    if (left > half || right < half) return std::nullopt;
    box.BoxLeft = static_cast<std::int16_t>(left);
    box.BoxRight = static_cast<std::int16_t>(right);
    // MeasurePitch's pixels must all lie inside, or LocateSymbol raises its index error.
    if (left + 10 >= w || box.BoxTop.Value() + 10 >= h) return std::nullopt;
    box.ModulePitch = -1;
    for (Int16 m = 1; m <= 10; ++m) {
        if (light(left + m.Value(), box.BoxTop.Value() + m.Value())) {
            box.ModulePitch = m;
            break;
        }
    }
    // LocateSymbol goes on with a pitch of -1 and its sizes' checks reject the box.
    if (box.ModulePitch < 1 && unmeasured == UnmeasuredPitch::Undecided) return std::nullopt;
    c.SymbolSize = RoundedQuotient(box.BoxRight - box.BoxLeft + 1, box.ModulePitch);
    c.SymbolHeight = RoundedQuotient(box.BoxBottom - box.BoxTop + 1, box.ModulePitch);
    return CheckSymbolSize(c);
}

}  // namespace

std::optional<SizeRejection> RejectionFromRows(DecodeContext& context) {
    DecodeContext& c = context;
    const long long w = c.PixelMask.Width();
    return RejectionFromBox(
        c, w, c.PixelMask.Height(), UnmeasuredPitch::Undecided,
        [&](long long y) { return FirstMarked(c.PixelMask.Row(y).data(), 0, w) < w; },
        [&](long long y, long long before) {
            return FirstMarked(c.PixelMask.Row(y).data(), 0, before);
        },
        [&](long long y, long long after) {
            return LastMarked(c.PixelMask.Row(y).data(), w - 1, after);
        },
        [&](long long x, long long y) {
            return c.PixelMask(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)) == 0;
        });
}

std::optional<SizeRejection> RejectionFromDarkPixels(DecodeContext& context, const DarkPixels& dark,
                                                     UnmeasuredPitch unmeasured) {
    return RejectionFromBox(
        context, dark.Width(), dark.Height(), unmeasured,
        [&](long long y) { return dark.LastDark(y) >= 0; },
        [&](long long y, long long before) { return std::min(before, dark.FirstDark(y)); },
        [&](long long y, long long after) { return std::max(after, dark.LastDark(y)); },
        [&](long long x, long long y) { return !dark.IsDark(x, y); });
}

bool DarkBoxLooksOblong(const DecodeContext& context) {
    const DecodeContext& c = context;
    const long long w = c.ImageWidth.Value();
    const long long h = c.ImageHeight.Value();
    constexpr long long kSampledRows = 32;
    // A square box whose sides the sampled rows miss by a spacing each, or whose first and
    // last dark pixels lie a few modules in on every sampled row, still counts as square.
    constexpr double kOblong = 1.25;
    const long long spacing = std::max(1LL, (h - 1) / kSampledRows);
    long long top = -1;
    long long bottom = -1;
    long long left = w;
    long long right = -1;
    for (long long y = 0; y < h; y += spacing) {
        const std::span<const std::uint8_t> stored =
            c.BmpPixels.Row(static_cast<std::int32_t>(h - 1 - y));
        long long first = 0;
        while (first < w && stored[static_cast<std::size_t>(3 * first)] >= 128)
            ++first;
        if (first == w) continue;
        long long last = w - 1;
        while (last > right && stored[static_cast<std::size_t>(3 * last)] >= 128)
            --last;
        if (top < 0) top = y;
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    if (top < 0) return false;
    const double wide = static_cast<double>(right - left + 1);
    const double tall = static_cast<double>(bottom - top + 1);
    return wide > kOblong * (tall + 2.0 * static_cast<double>(spacing)) || tall > kOblong * wide;
}

}  // namespace velmira::decoder

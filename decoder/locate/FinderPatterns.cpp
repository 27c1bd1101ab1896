#include "decoder/locate/FinderPatterns.h"
#include "decoder/geometry/SymbolSize.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmira::decoder {

namespace {

// The threshold of a block looks this many blocks to each side.
constexpr int kNeighbourBlocks = 2;
// Below this spread between darkest and lightest, a neighbourhood holds no module edge.
constexpr int kFlatContrast = 32;
constexpr std::uint8_t kMidGrey = 128;
// Rows scanned: every other one. The centre square of a finder of 1.2 px modules is 3.6 px
// tall, so at least one scanned row crosses it.
constexpr int kRowStep = 2;
// A run's length may differ from its modules' width by half a module, plus the pixel that
// rounding of fractional module edges and a grey edge pixel can add or take.
constexpr double kModuleTolerance = 0.5;
constexpr double kPixelTolerance = 0.75;
// The crossings in the column and on the diagonal must span about as many pixels as the row.
constexpr double kSpanTolerance = 0.5;

// One crossing of a finder through its centre, along one direction: where its outer edges lie
// (first pixel of the outer ring, and one past the last), in steps from the starting pixel.
struct Crossing {
    double Begin = 0;
    double End = 0;
    double Module() const { return (End - Begin) / kFinderModules; }
    double Centre() const { return (Begin + End) / 2; }
};

// The run of one colour that a crossing started in, from its first step to one past its last.
struct CentreRun {
    long long Begin = 0;
    long long End = 0;
};

// The longest runs a crossing can hold and still be confirmed against a row's span: its own
// span is within kSpanTolerance of the row's, give or take the two edge pixels that grey
// levels move, and each run within FinderRunsMatch's slack of its modules. A walk stops at
// the first run longer, without walking on through the page around a text stroke.
struct RunLimits {
    explicit RunLimits(int span) {
        const double module =
            ((1 + kSpanTolerance) * span + 2) / static_cast<double>(kFinderModules);
        const double slack = kModuleTolerance * module + kPixelTolerance;
        Ring = static_cast<int>(std::ceil(module + slack));
        Centre = static_cast<int>(std::ceil(3 * module + 1.5 * slack));
    }
    int Ring = 0;
    int Centre = 0;
};

// Walks from (x, y) in direction (dx, dy) and back, counting the five runs of a finder whose
// centre square holds (x, y); nothing when the runs do not fit 1:1:3:1:1 or are longer than
// `limits` allow. Once both halves of the run through (x, y) are walked, `centre` is set to
// its extent: every start inside it walks the same runs.
std::optional<Crossing> CrossFinder(const LuminanceGrid& lum, const LocalThreshold& thr,
                                    long long x, long long y, int dx, int dy, RunLimits limits,
                                    CentreRun* centre = nullptr) {
    const long long w = lum.Width();
    const long long h = lum.Height();
    auto inside = [&](long long px, long long py) {
        return px >= 0 && py >= 0 && px < w && py < h;
    };
    if (!inside(x, y)) return std::nullopt;
    // The pixels walked are inside the picture, so they are read without a test each.
    const std::uint8_t* pixels = lum.Row(0).data();
    const std::uint8_t* levels = thr.Blocks().Row(0).data();
    const long long blocksWide = thr.Blocks().Width();
    const auto darkAt = [&](long long px, long long py) {
        return pixels[py * w + px] < levels[(py >> LocalThreshold::kBlockShift) * blocksWide +
                                            (px >> LocalThreshold::kBlockShift)];
    };
    const bool centreDark = darkAt(x, y);
    // Runs outward on each side: the rest of the centre square, the light ring, the outer ring.
    std::array<int, 3> back{};
    std::array<int, 3> ahead{};
    for (int side = 0; side < 2; ++side) {
        const int sx = side == 0 ? -dx : dx;
        const int sy = side == 0 ? -dy : dy;
        std::array<int, 3>& runs = side == 0 ? back : ahead;
        long long px = x + (side == 0 ? sx : 0);
        long long py = y + (side == 0 ? sy : 0);
        for (int r = 0; r < 3; ++r) {
            const bool wantDark = (r % 2 == 0) == centreDark;
            const int longest = r == 0 ? limits.Centre : limits.Ring;
            while (inside(px, py) && darkAt(px, py) == wantDark) {
                if (++runs[static_cast<std::size_t>(r)] > longest) return std::nullopt;
                px += sx;
                py += sy;
            }
            // The outer ring may end at the picture's border; the inner runs may not.
            if (runs[static_cast<std::size_t>(r)] == 0) return std::nullopt;
            if (side == 1 && r == 0 && centre) *centre = CentreRun{-back[0], ahead[0]};
            if (!inside(px, py) && r < 2) return std::nullopt;
        }
    }
    const int runs[5] = {back[2], back[1], back[0] + ahead[0], ahead[1], ahead[2]};
    if (!FinderRunsMatch(runs)) return std::nullopt;
    // Positions in steps along the direction, with pixel (x, y) covering [0, 1), each outer
    // edge moved by the share of the outer ring's colour that the pixels on either side of it
    // hold: a zoom leaves those pixels grey, and the centre is wanted to a fraction of a pixel.
    const int before = back[0] + back[1] + back[2];
    const int after = ahead[0] + ahead[1] + ahead[2];
    const auto level = [&](long long step) {
        const long long px = x + step * dx;
        const long long py = y + step * dy;
        return inside(px, py) ? std::optional<int>(lum.Row(py)[static_cast<std::size_t>(px)])
                              : std::nullopt;
    };
    const int ring = *level(0);
    const int gap = *level(ahead[0] + ahead[1] / 2);
    // The other level is read two pixels out, in the quiet zone, clear of the grey edge.
    const auto share = [&](long long step, long long quiet) {
        const std::optional<int> v = level(step);
        const int light = level(quiet).value_or(gap);
        if (!v || std::abs(ring - light) < kFlatContrast) return 0.0;
        return std::clamp(static_cast<double>(*v - light) / (ring - light), 0.0, 1.0);
    };
    Crossing c;
    c.Begin = -static_cast<double>(before);
    c.End = static_cast<double>(after);
    if (std::abs(ring - gap) >= kFlatContrast) {
        c.Begin += 1 - share(-before, -before - 2) - share(-before - 1, -before - 2);
        c.End += share(after, after + 1) - 1 + share(after - 1, after + 1);
    }
    return c;
}

// A column that refused a row's hit: the rows of its run through that hit, and the row's span
// then, which set the runs' limits. A text stroke matches 1:1:3:1:1 on row after row at the
// same column.
struct RefusedColumn {
    long long Top = 0;
    long long Bottom = 0;
    int Span = 0;
};

// Confirms a finder found on a row at centre x (pixel units) with the row's span `span`:
// crosses it in its column, again in the row through the column's centre, then on a diagonal.
// A hit inside a run that refused the column walk with no shorter limit is refused unwalked:
// its walk would count the same runs.
std::optional<FinderPattern> Confirm(const LuminanceGrid& lum, const LocalThreshold& thr,
                                     double centreX, long long row, int span,
                                     std::vector<RefusedColumn>& refused) {
    const RunLimits limits(span);
    const long long x0 = static_cast<long long>(std::floor(centreX));
    RefusedColumn* known =
        x0 >= 0 && x0 < lum.Width() ? &refused[static_cast<std::size_t>(x0)] : nullptr;
    if (known && row >= known->Top && row < known->Bottom && span <= known->Span) {
        return std::nullopt;
    }
    CentreRun run{0, -1};
    const auto column = CrossFinder(lum, thr, x0, row, 0, 1, limits, &run);
    if (!column) {
        if (known && run.End > run.Begin) *known = {row + run.Begin, row + run.End, span};
        return std::nullopt;
    }
    const double y = static_cast<double>(row) + column->Centre();
    const long long y0 = static_cast<long long>(std::floor(y));
    const auto across = CrossFinder(lum, thr, x0, y0, 1, 0, limits);
    if (!across) return std::nullopt;
    const double x = static_cast<double>(x0) + across->Centre();
    const auto near = [&](double a, double b) { return std::abs(a - b) <= kSpanTolerance * b; };
    if (!near(column->End - column->Begin, span) || !near(across->End - across->Begin, span)) {
        return std::nullopt;
    }
    const long long x1 = static_cast<long long>(std::floor(x));
    const auto diagonal = CrossFinder(lum, thr, x1, y0, 1, 1, limits);
    // A diagonal step is sqrt 2 pixels long, and a finder turned by any angle spans between
    // 1 / sqrt 2 and sqrt 2 times the row's pixels on the diagonal: its steps times 2^(1/4)
    // lie within 2^(1/4) of the row's span either way, where a turn of 45 degrees would
    // otherwise sit at the tolerance's edge.
    const double fourthRootOfTwo = std::sqrt(std::sqrt(2.0));
    if (!diagonal || !near((diagonal->End - diagonal->Begin) * fourthRootOfTwo, span)) {
        return std::nullopt;
    }
    FinderPattern f;
    f.X = x;
    f.Y = y;
    f.ModuleX = across->Module();
    f.ModuleY = column->Module();
    f.Reversed = !thr.Dark(lum, x1, y0);
    f.Rows = 1;
    return f;
}

// The finder already confirmed whose centre square holds a row's hit, if any: the rows
// through one finder are confirmed once.
FinderPattern* KnownFinder(std::vector<FinderPattern>& found, double x, double y, bool reversed) {
    for (FinderPattern& f : found) {
        if (f.Reversed == reversed && std::abs(f.X - x) < 1.5 * f.ModuleX &&
            std::abs(f.Y - y) < 1.5 * f.ModuleY + 1) {
            return &f;
        }
    }
    return nullptr;
}

// Adds a confirmed finder, or averages it into one it duplicates.
void Merge(std::vector<FinderPattern>& found, const FinderPattern& f) {
    for (FinderPattern& g : found) {
        if (g.Reversed != f.Reversed || std::abs(g.X - f.X) > 2 * g.ModuleX ||
            std::abs(g.Y - f.Y) > 2 * g.ModuleY) {
            continue;
        }
        const double n = g.Rows;
        g.X = (g.X * n + f.X) / (n + 1);
        g.Y = (g.Y * n + f.Y) / (n + 1);
        g.ModuleX = (g.ModuleX * n + f.ModuleX) / (n + 1);
        g.ModuleY = (g.ModuleY * n + f.ModuleY) / (n + 1);
        ++g.Rows;
        return;
    }
    found.push_back(f);
}

// Bit k set where pixel k of a block's `count` pixels (32 at most) is below `level`.
std::uint32_t DarkBits(const std::uint8_t* pixels, int count, std::uint8_t level) {
#if defined(__SSE2__)
    if (count == LocalThreshold::kBlock) {
        // Unsigned bytes compared as signed ones once their top bits are flipped.
        const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
        const __m128i bound = _mm_set1_epi8(static_cast<char>(level ^ 0x80));
        const __m128i low =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), flip);
        const __m128i high =
            _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16)), flip);
        const auto lowBits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(low, bound)));
        const auto highBits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(high, bound)));
        return lowBits | highBits << 16;
    }
#endif
    std::uint32_t bits = 0;
    for (int k = 0; k < count; ++k)
        bits |= static_cast<std::uint32_t>(pixels[k] < level) << k;
    return bits;
}

}  // namespace

LocalThreshold::LocalThreshold(const LuminanceGrid& luminance) {
    BlockExtremes blocks;
    blocks.Reset(luminance.Width(), luminance.Height());
    for (long long y = 0; y < luminance.Height(); ++y)
        blocks.FoldRow(y, luminance.Row(y).data(), luminance.Width());
    low_ = std::move(blocks.Lows);
    high_ = std::move(blocks.Highs);
    Level();
}

LocalThreshold::LocalThreshold(BlockExtremes&& blocks)
    : low_(std::move(blocks.Lows)), high_(std::move(blocks.Highs)) {
    Level();
}

void LocalThreshold::Level() {
    const Grid2D<std::uint8_t>& low = low_;
    const Grid2D<std::uint8_t>& high = high_;
    const long long bw = low.Width();
    const long long bh = low.Height();
    levels_.ResetForOverwrite(bw, bh);
    for (long long by = 0; by < bh; ++by) {
        for (long long bx = 0; bx < bw; ++bx) {
            int lo = 255;
            int hi = 0;
            for (long long ny = std::max(0LL, by - kNeighbourBlocks);
                 ny <= std::min(bh - 1, by + kNeighbourBlocks); ++ny) {
                const auto lowRow = low.Row(ny);
                const auto highRow = high.Row(ny);
                for (long long nx = std::max(0LL, bx - kNeighbourBlocks);
                     nx <= std::min(bw - 1, bx + kNeighbourBlocks); ++nx) {
                    lo = std::min<int>(lo, lowRow[static_cast<std::size_t>(nx)]);
                    hi = std::max<int>(hi, highRow[static_cast<std::size_t>(nx)]);
                }
            }
            levels_.Row(by)[static_cast<std::size_t>(bx)] =
                hi - lo < kFlatContrast ? kMidGrey : static_cast<std::uint8_t>((lo + hi + 1) / 2);
        }
    }
}

bool FinderRunsMatch(const int (&runs)[5]) {
    // The centre square is the longest run: the test that most runs of text fail, first.
    if (runs[2] <= std::max(runs[1], runs[3]) || runs[2] < std::max(runs[0], runs[4])) {
        return false;
    }
    const int total = runs[0] + runs[1] + runs[2] + runs[3] + runs[4];
    if (total < kFinderModules) return false;
    const double module = static_cast<double>(total) / kFinderModules;
    const double slack = kModuleTolerance * module + kPixelTolerance;
    for (const int i : {0, 1, 3, 4}) {
        if (std::abs(runs[i] - module) > slack) return false;
    }
    if (std::abs(runs[2] - 3 * module) > 1.5 * slack) return false;
    // The centre square is the longest run and at least two modules long: this keeps out the
    // 1:1:1:1:1 of a timing pattern that the tolerances of small modules would let through.
    return runs[2] >= 2 * module && runs[2] > std::max(runs[1], runs[3]) &&
           runs[2] >= std::max(runs[0], runs[4]);
}

std::vector<FinderPattern> FindFinderPatterns(const LuminanceGrid& luminance,
                                              const LocalThreshold& threshold) {
    std::vector<FinderPattern> found;
    const long long w = luminance.Width();
    const long long h = luminance.Height();
    std::vector<RefusedColumn> refused(static_cast<std::size_t>(w));
    const long long blockCount = threshold.Blocks().Width();
    for (long long y = kRowStep / 2; y < h; y += kRowStep) {
        const std::uint8_t* row = luminance.Row(y).data();
        const long long by = y >> LocalThreshold::kBlockShift;
        const std::uint8_t* blocks = threshold.Blocks().Row(by).data();
        const std::uint8_t* lows = threshold.BlockLows().Row(by).data();
        const std::uint8_t* highs = threshold.BlockHighs().Row(by).data();
        // The last five runs ended, oldest first, and the run under way.
        int runs[5] = {0, 0, 0, 0, 0};
        int filled = 0;
        bool dark = row[0] < blocks[0];
        int length = 0;
        // The run under way ends at x, where a run of the other colour starts.
        const auto runEnds = [&](long long x) {
            std::copy(runs + 1, runs + 5, runs);
            runs[4] = length;
            filled = std::min(filled + 1, 5);
            // The run that just ended is the outer ring of a finder whose centre square is
            // the one two runs back: dark for a normal finder, light for a reversed one.
            if (filled == 5 && runs[2] > std::max(runs[1], runs[3]) &&
                runs[2] >= std::max(runs[0], runs[4]) && FinderRunsMatch(runs)) {
                // The centre square has the colour of the outer ring that just ended.
                const bool reversed = !dark;
                const double centreX = static_cast<double>(x - runs[4] - runs[3]) - runs[2] / 2.0;
                if (FinderPattern* known =
                        KnownFinder(found, centreX, static_cast<double>(y), reversed)) {
                    ++known->Rows;
                } else if (auto f =
                               Confirm(luminance, threshold, centreX, y,
                                       runs[0] + runs[1] + runs[2] + runs[3] + runs[4], refused)) {
                    Merge(found, *f);
                }
            }
        };
        for (long long b = 0; b < blockCount; ++b) {
            const long long first = b << LocalThreshold::kBlockShift;
            const long long last = std::min(w, first + LocalThreshold::kBlock);
            const std::uint8_t level = blocks[b];
            // A block lying wholly on one side of its threshold is one colour in every row: its
            // pixels join or start a run together.
            if (highs[b] < level || lows[b] >= level) {
                const bool here = highs[b] < level;
                if (here != dark) {
                    runEnds(first);
                    dark = here;
                    length = 0;
                }
                length += static_cast<int>(last - first);
                continue;
            }
            // The block's runs from its dark pixels' bits: each run ends at the first pixel
            // of the other colour.
            const int n = static_cast<int>(last - first);
            const std::uint32_t darkBits = DarkBits(row + first, n, level);
            for (int k = 0; k < n;) {
                const std::uint32_t other = (dark ? ~darkBits : darkBits) >> k;
                const int step = other == 0 ? LocalThreshold::kBlock - k : std::countr_zero(other);
                if (k + step >= n) {
                    length += n - k;
                    break;
                }
                length += step;
                k += step;
                runEnds(first + k);
                dark = !dark;
                length = 0;
            }
        }
        runEnds(w);
    }
    return found;
}

}  // namespace velmira::decoder

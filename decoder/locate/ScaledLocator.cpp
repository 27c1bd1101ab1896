#include "decoder/locate/ScaledLocator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "decoder/geometry/SymbolSize.h"
#include "decoder/locate/GridFit.h"

namespace velmira::decoder {

namespace {

using Mask = Grid2D<std::int16_t>;

// The runs of a finder pattern crossed through its centre, in modules: dark ring, light
// ring, dark centre square, light ring, dark ring.
constexpr std::array<int, 5> kFinderRuns = {1, 1, 3, 1, 1};

// Along the row of a timing pattern, from one edge of the symbol to the other, lie a finder's
// ring (7 modules), its separator, the timing modules, the other separator and the other
// finder's ring, each timing module a run of its own: a symbol of N modules shows N - 12 runs.
constexpr int kModulesBesideTimingRuns = 12;

// The grid is fitted a second time to the edges met on about this many rows and columns.
// A few add to the finder's and the timing pattern's edges what filtering blurs there; more
// cost time and change no read.
constexpr int kRefiningLines = 6;

[[noreturn]] void ThrowNoFinder(const std::string& what) {
    throw DecodeError(DecodeErrorKind::NoFinder, what);
}

// One row or one column of the picture, as a function from position to pixel. A row is read
// through its span, so its positions must lie inside the picture; a column is checked.
struct RowPixels {
    std::span<const std::int16_t> Row;
    std::int16_t operator()(int x) const { return Row[static_cast<std::size_t>(x)]; }
};
struct ColumnPixels {
    const Mask& Pixels;
    int X;
    std::int16_t operator()(int y) const { return Pixels.At(X, y); }
};

// Where the pixels from `first` to `last` change between light and dark, the pixels beyond
// counted as light: each entry is the first pixel after a change.
template <typename Pixels>
void FindTransitions(Pixels pixel, int first, int last, std::vector<int>& out) {
    // Every position is written and the count moves on only at a change: no branch to
    // mispredict on the many changes of a module line.
    out.resize(static_cast<std::size_t>(last - first) + 2);
    std::size_t count = 0;
    std::int16_t before = 0;
    for (int at = first; at <= last; ++at) {
        const std::int16_t value = pixel(at);
        out[count] = at;
        count += value != before ? 1 : 0;
        before = value;
    }
    out[count] = last + 1;
    count += before != 0 ? 1 : 0;
    out.resize(count);
}

// The five runs dark, light, dark, light, dark met from `from` in steps of `step`, up to and
// including `last`; none unless all five hold a pixel.
template <typename Pixels>
std::optional<std::array<int, 5>> FinderRunsFrom(Pixels pixel, int from, int last, int step) {
    std::array<int, 5> runs{};
    int at = from;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const std::int16_t colour = r % 2 == 0 ? 1 : 0;
        while ((step > 0 ? at <= last : at >= last) && pixel(at) == colour) {
            ++runs[r];
            at += step;
        }
        if (runs[r] == 0) return std::nullopt;
    }
    return runs;
}

int Total(const std::array<int, 5>& runs) {
    int total = 0;
    for (const int run : runs)
        total += run;
    return total;
}

// Each run is counted in whole pixels, so either of its ends may be half a pixel off: a run
// fits when it is within half a module and one pixel of its share.
bool FitsFinderRatio(const std::array<int, 5>& runs, double module) {
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (std::abs(static_cast<double>(runs[r]) - kFinderRuns[r] * module) > module / 2 + 1) {
            return false;
        }
    }
    return true;
}

// How far down the diagonal from the box's top-left corner the middle of the finder's centre
// square lies: past the dark ring and the light ring (a corner rounded by filtering may start
// light), the middle of the next dark run.
int DiagonalToFinderCentre(const Mask& mask, const SymbolBox& box) {
    const int left = box.BoxLeft.Value();
    const int top = box.BoxTop.Value();
    const int last = std::min(box.BoxRight.Value() - left, box.BoxBottom.Value() - top);
    const auto pixel = [&](int k) { return mask.At(left + k, top + k); };
    int k = 0;
    for (const int colour : {0, 1, 0}) {
        while (k <= last && pixel(k) == colour)
            ++k;
    }
    const int start = k;
    while (k <= last && pixel(k) == 1)
        ++k;
    if (k == start || k > last) ThrowNoFinder("the box's diagonal crosses no finder centre");
    return (start + k) / 2;
}

// A line through a timing pattern: its edges from one side of the box to the other, the
// timing modules lying between the finders' rings and separators.
void AddTimingLine(AxisEdges& edges, const std::vector<int>& transitions) {
    const std::size_t runs = transitions.size() - 1;
    edges.Add(0, transitions.front());
    for (std::size_t r = 1; r < runs; ++r)
        edges.Add(kFinderModules - 1 + static_cast<int>(r), transitions[r]);
    edges.Add(edges.Modules(), transitions.back());
}

// A line through the centre of a finder pattern at the near side (modules 0 to 7) or the
// far side (modules N - 7 to N), read inwards from the box's edge. Nothing when its runs
// cannot be told.
template <typename Pixels>
void AddFinderLine(AxisEdges& edges, Pixels pixel, int boxStart, int boxEnd, bool nearSide) {
    const int from = nearSide ? boxStart : boxEnd;
    const auto runs = FinderRunsFrom(pixel, from, nearSide ? boxEnd : boxStart, nearSide ? 1 : -1);
    if (!runs) return;
    int module = nearSide ? 0 : edges.Modules();
    int at = nearSide ? from : from + 1;
    edges.Add(module, at);
    for (std::size_t r = 0; r < runs->size(); ++r) {
        module += nearSide ? kFinderRuns[r] : -kFinderRuns[r];
        at += nearSide ? (*runs)[r] : -(*runs)[r];
        edges.Add(module, at);
    }
}

// The mask and the symbol's box, within which every search below stays.
struct Frame {
    const Mask& Pixels;
    int Left, Top, Right, Bottom;

    RowPixels Row(int y) const { return {Pixels.Row(y)}; }
    ColumnPixels Column(int x) const { return {Pixels, x}; }
};

// The timing pattern's line among the few about the middle of a finder's outer ring (the
// fifth run of a line through its centre): the one that shows the most runs, which is the one
// that loses none to a grey edge, and of those the one nearest the ring's middle.
template <typename LineAt>
std::vector<int> TimingLine(LineAt line, int ringStart, int ringPixels, int boxStart, int boxEnd) {
    const int middle = ringStart + ringPixels / 2;
    const int first = std::max(ringStart, middle - 1);
    const int last = std::min(ringStart + ringPixels - 1, middle + 1);
    std::vector<int> best;
    int bestDistance = 0;
    std::vector<int> edges;
    for (int at = first; at <= last; ++at) {
        FindTransitions(line(at), boxStart, boxEnd, edges);
        const int distance = std::abs(at - middle);
        if (edges.size() > best.size() ||
            (edges.size() == best.size() && distance < bestDistance)) {
            best = edges;
            bestDistance = distance;
        }
    }
    if (best.size() < 2) ThrowNoFinder("no timing pattern beside the finder pattern");
    return best;
}

// The top-left finder pattern crossed on the row and the column through its centre.
struct FinderCrossing {
    std::array<int, 5> Across;
    std::array<int, 5> Down;
};

FinderCrossing CrossFinder(const Frame& f, const SymbolBox& box) {
    const int centre = DiagonalToFinderCentre(f.Pixels, box);
    const auto across = FinderRunsFrom(f.Row(f.Top + centre), f.Left, f.Right, 1);
    const auto down = FinderRunsFrom(f.Column(f.Left + centre), f.Top, f.Bottom, 1);
    if (!across || !down) ThrowNoFinder("the top-left finder pattern does not show five runs");
    const double moduleX = static_cast<double>(Total(*across)) / kFinderModules;
    const double moduleY = static_cast<double>(Total(*down)) / kFinderModules;
    if (!FitsFinderRatio(*across, moduleX) || !FitsFinderRatio(*down, moduleY)) {
        ThrowNoFinder("the top-left finder pattern's runs are not 1:1:3:1:1");
    }
    return {*across, *down};
}

// A line through a symbol's modules crosses at most one edge per module; a line with far
// more changes runs through something else, and its edges are left out.
bool CrossesModules(std::size_t transitions, int modules) {
    return transitions <= 2 * static_cast<std::size_t>(modules + 1);
}

// The edges met on every stride-th row through the module centres of a first grid.
void AddRowEdges(const Frame& f, const AxisGrid& x, const AxisGrid& y, int n, int stride,
                 AxisEdges& edges) {
    std::vector<int> transitions;
    for (int j = 0; j < n; j += stride) {
        const int row = PixelAt(y.Start + (j + 0.5) * y.Pitch).Value();
        if (row < f.Top || row > f.Bottom) continue;
        FindTransitions(f.Row(row), f.Left, f.Right, transitions);
        if (!CrossesModules(transitions.size(), n)) continue;
        for (const int b : transitions) {
            const int k = NearestEdge(x, b, n);
            if (k >= 0) edges.Add(k, b);
        }
    }
}

// The same down every stride-th column, read a row at a time in the picture's memory order.
void AddColumnEdges(const Frame& f, const AxisGrid& x, const AxisGrid& y, int n, int stride,
                    AxisEdges& edges) {
    std::vector<int> columns;
    for (int i = 0; i < n; i += stride) {
        const int column = PixelAt(x.Start + (i + 0.5) * x.Pitch).Value();
        if (column >= f.Left && column <= f.Right) columns.push_back(column);
    }
    std::vector<std::int16_t> above(columns.size(), 0);
    std::vector<std::vector<int>> changes(columns.size());
    for (int row = f.Top; row <= f.Bottom + 1; ++row) {
        const std::span<const std::int16_t> pixels =
            row <= f.Bottom ? f.Pixels.Row(row) : std::span<const std::int16_t>();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            const std::int16_t value =
                pixels.empty() ? 0 : pixels[static_cast<std::size_t>(columns[i])];
            if (value == above[i]) continue;
            above[i] = value;
            if (CrossesModules(changes[i].size(), n)) changes[i].push_back(row);
        }
    }
    for (const std::vector<int>& column : changes) {
        if (!CrossesModules(column.size(), n)) continue;
        for (const int b : column) {
            const int k = NearestEdge(y, b, n);
            if (k >= 0) edges.Add(k, b);
        }
    }
}

}  // namespace

ScaledLocateOutcome LocateScaledSymbol(DecodeContext& context) {
    DecodeContext& c = context;
    SymbolBox box{};
    FindDarkBox(c, box);
    if (box.BoxTop < 0 || box.BoxLeft < 0 || box.BoxBottom < 0 || box.BoxRight < 0) {
        ThrowNoFinder("no dark pixel in one half of the picture");
    }
    const Frame f{c.PixelMask, box.BoxLeft.Value(), box.BoxTop.Value(), box.BoxRight.Value(),
                  box.BoxBottom.Value()};
    const FinderCrossing finder = CrossFinder(f, box);

    // The module counts, on the timing patterns beside the finder's outer ring. Counting the
    // runs is exact where dividing the box by a module size measured over 7 modules is not:
    // the finder's whole pixels leave a version 40 symbol's count uncertain by several sides.
    const std::vector<int> timingRow =
        TimingLine([&](int y) { return f.Row(y); }, f.Top + Total(finder.Down) - finder.Down[4],
                   finder.Down[4], f.Left, f.Right);
    const std::vector<int> timingColumn = TimingLine(
        [&](int x) { return f.Column(x); }, f.Left + Total(finder.Across) - finder.Across[4],
        finder.Across[4], f.Top, f.Bottom);
    c.SymbolSize = static_cast<int>(timingRow.size()) - 1 + kModulesBesideTimingRuns;
    c.SymbolHeight = static_cast<int>(timingColumn.size()) - 1 + kModulesBesideTimingRuns;

    ScaledLocateOutcome out;
    out.Rejection = CheckSymbolSize(c);
    if (out.Rejection) return out;
    c.Version = Div(c.SymbolSize - 17, Int16(4));

    // The grid: first fitted to the edges whose modules the finder and timing patterns name,
    // on lines through the finders' centres placed by the box, then to these and the edges
    // met on rows and columns through the module centres of that first grid.
    const int n = c.SymbolSize.Value();
    const double boxPitchX = static_cast<double>(f.Right - f.Left + 1) / n;
    const double boxPitchY = static_cast<double>(f.Bottom - f.Top + 1) / n;
    const int nearRow = PixelAt(f.Top + 3.5 * boxPitchY).Value();
    const int farRow = PixelAt(f.Bottom + 1 - 3.5 * boxPitchY).Value();
    const int nearColumn = PixelAt(f.Left + 3.5 * boxPitchX).Value();
    const int farColumn = PixelAt(f.Right + 1 - 3.5 * boxPitchX).Value();
    AxisEdges knownX(n), knownY(n);
    AddTimingLine(knownX, timingRow);
    AddFinderLine(knownX, f.Row(nearRow), f.Left, f.Right, true);
    AddFinderLine(knownX, f.Row(nearRow), f.Left, f.Right, false);
    AddFinderLine(knownX, f.Row(farRow), f.Left, f.Right, true);
    AddTimingLine(knownY, timingColumn);
    AddFinderLine(knownY, f.Column(nearColumn), f.Top, f.Bottom, true);
    AddFinderLine(knownY, f.Column(nearColumn), f.Top, f.Bottom, false);
    AddFinderLine(knownY, f.Column(farColumn), f.Top, f.Bottom, true);
    const AxisGrid firstX = knownX.Fit();
    const AxisGrid firstY = knownY.Fit();

    AxisEdges allX = knownX, allY = knownY;
    const int stride = std::max(1, n / kRefiningLines);
    AddRowEdges(f, firstX, firstY, n, stride, allX);
    AddColumnEdges(f, firstX, firstY, n, stride, allY);
    const AxisGrid gridX = allX.FitRefining(knownX);
    const AxisGrid gridY = allY.FitRefining(knownY);
    if (!(gridX.Pitch > 0 && gridY.Pitch > 0 && std::isfinite(gridX.Start) &&
          std::isfinite(gridY.Start))) {
        ThrowNoFinder("no module grid fits the edges of the finder and timing patterns");
    }

    out.Grid = {gridX.Start, gridY.Start, gridX.Pitch, gridY.Pitch};
    c.ModulePitchX = gridX.Pitch;
    c.ModulePitchY = gridY.Pitch;
    return out;
}

}  // namespace velmira::decoder

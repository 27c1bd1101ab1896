#include "decoder/ScaledSampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velmira::decoder {

namespace {

using Mask = Grid2D<std::int16_t>;

// The runs of a finder pattern crossed through its centre, in modules: dark ring, light
// ring, dark centre square, light ring, dark ring.
constexpr std::array<int, 5> kFinderRuns = {1, 1, 3, 1, 1};
constexpr int kFinderModules = 7;

// Along the row of a timing pattern, from one edge of the symbol to the other, lie a finder's
// ring (7 modules), its separator, the timing modules, the other separator and the other
// finder's ring, each timing module a run of its own: a symbol of N modules shows N - 12 runs.
constexpr int kModulesBesideTimingRuns = 12;

// The grid is fitted a second time to the edges met on about this many rows and columns.
// A few add to the finder's and the timing pattern's edges what filtering blurs there; more
// cost time and change no read.
constexpr int kRefiningLines = 6;

// Modules of this many pixels or more are read by a 3 × 3 majority.
constexpr double kMajorityPitch = 4;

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

// An edge between modules k - 1 and k, seen at the first pixel past it.
struct ModuleEdge {
    int Module;
    int Pixel;
};

// One axis of the grid: the edge before module k lies at Start + k × Pitch.
struct AxisGrid {
    double Start = 0;
    double Pitch = 0;
};

// The slopes of the lines that pass through every pixel interval of a set of edges, or none.
struct PitchRange {
    double Low;
    double High;
};

// Edges along one axis of the symbol, read on its rows (for the x axis) or its columns.
class AxisEdges {
public:
    explicit AxisEdges(int modules) : modules_(modules) {}

    void Add(int module, int pixel) {
        if (module >= 0 && module <= modules_) edges_.push_back({module, pixel});
    }

    // A line through a timing pattern: its edges from one side of the box to the other.
    void AddTimingLine(const std::vector<int>& transitions) {
        const std::size_t runs = transitions.size() - 1;
        Add(0, transitions.front());
        for (std::size_t r = 1; r < runs; ++r)
            Add(kFinderModules - 1 + static_cast<int>(r), transitions[r]);
        Add(modules_, transitions.back());
    }

    // A line through the centre of a finder pattern at the near side (modules 0 to 7) or the
    // far side (modules N - 7 to N), read inwards from the box's edge. Nothing when its runs
    // cannot be told.
    template <typename Pixels>
    void AddFinderLine(Pixels pixel, int boxStart, int boxEnd, bool nearSide) {
        const int from = nearSide ? boxStart : boxEnd;
        const auto runs =
            FinderRunsFrom(pixel, from, nearSide ? boxEnd : boxStart, nearSide ? 1 : -1);
        if (!runs) return;
        int module = nearSide ? 0 : modules_;
        int at = nearSide ? from : from + 1;
        Add(module, at);
        for (std::size_t r = 0; r < runs->size(); ++r) {
            module += nearSide ? kFinderRuns[r] : -kFinderRuns[r];
            at += nearSide ? (*runs)[r] : -(*runs)[r];
            Add(module, at);
        }
    }

    // Fits the grid to every edge, kept among the grids that agree with each edge's most
    // common pixel when there are such grids (always for pictures scaled without filtering).
    AxisGrid Fit() {
        const std::vector<int> common = CommonPixels();
        if (std::count_if(common.begin(), common.end(), [](int b) { return b != kNoEdge; }) < 2) {
            ThrowNoFinder("too few module edges to fit a grid to");
        }
        agreeing_ = AgreeingPitches(common);
        return Confine(LeastSquares(), common, agreeing_);
    }

    // The grid fitted to these edges and confined like those of `first`, already fitted,
    // whose edges these extend.
    AxisGrid FitRefining(const AxisEdges& first) const {
        const AxisGrid fitted = LeastSquares();
        const std::vector<int> common = CommonPixels();
        if (const std::optional<PitchRange> agreeing = AgreeingPitches(common)) {
            return Confine(fitted, common, agreeing);
        }
        return Confine(fitted, first.CommonPixels(), first.agreeing_);
    }

private:
    static constexpr int kNoEdge = std::numeric_limits<int>::min();
    // Edges of one module seen this many pixels apart or more are told apart by sorting.
    static constexpr int kHistogramPixels = 16;

    // For each module edge 0 to N the pixel seen most often, the first of them on a tie, or
    // kNoEdge where none was seen.
    std::vector<int> CommonPixels() const {
        const auto slots = static_cast<std::size_t>(modules_) + 1;
        std::vector<std::size_t> start(slots + 1, 0);
        for (const ModuleEdge& e : edges_)
            ++start[static_cast<std::size_t>(e.Module) + 1];
        for (std::size_t k = 1; k <= slots; ++k)
            start[k] += start[k - 1];
        std::vector<int> pixels(edges_.size());
        std::vector<std::size_t> next(start.begin(), start.end() - 1);
        for (const ModuleEdge& e : edges_)
            pixels[next[static_cast<std::size_t>(e.Module)]++] = e.Pixel;

        std::vector<int> common(slots, kNoEdge);
        for (std::size_t k = 0; k < slots; ++k) {
            const auto first = pixels.begin() + static_cast<std::ptrdiff_t>(start[k]);
            const auto last = pixels.begin() + static_cast<std::ptrdiff_t>(start[k + 1]);
            if (first == last) continue;
            const auto [low, high] = std::minmax_element(first, last);
            if (*high - *low < kHistogramPixels) {
                std::array<int, kHistogramPixels> seen{};
                for (auto b = first; b != last; ++b)
                    ++seen[static_cast<std::size_t>(*b - *low)];
                const auto most = std::max_element(seen.begin(), seen.begin() + (*high - *low + 1));
                common[k] = *low + static_cast<int>(most - seen.begin());
            } else {
                std::sort(first, last);
                int best = *first;
                std::ptrdiff_t bestCount = 0;
                for (auto run = first; run != last;) {
                    const auto end = std::upper_bound(run, last, *run);
                    if (end - run > bestCount) {
                        best = *run;
                        bestCount = end - run;
                    }
                    run = end;
                }
                common[k] = best;
            }
        }
        return common;
    }

    AxisGrid LeastSquares() const {
        double n = 0, sk = 0, sb = 0, skk = 0, skb = 0;
        for (const ModuleEdge& e : edges_) {
            const auto k = static_cast<double>(e.Module);
            const auto b = static_cast<double>(e.Pixel);
            n += 1;
            sk += k;
            sb += b;
            skk += k * k;
            skb += k * b;
        }
        const double pitch = (n * skb - sk * sb) / (n * skk - sk * sk);
        return {(sb - pitch * sk) / n, pitch};
    }

    // A pixel edge b says the true edge lies in (b - 1/2, b + 1/2]: the centre of pixel b is
    // past it, that of pixel b - 1 is not. A grid agrees with edges b_i and b_j of modules
    // i < j when its pitch lies within (b_j - b_i ± 1) / (j - i), and with all of them when it
    // lies within every such range.
    static std::optional<PitchRange> AgreeingPitches(const std::vector<int>& common) {
        std::vector<long long> modules, plusOne, edge, oneMinus, minusEdge;
        for (std::size_t k = 0; k < common.size(); ++k) {
            if (common[k] == kNoEdge) continue;
            modules.push_back(static_cast<long long>(k));
            plusOne.push_back(common[k] + 1LL);
            edge.push_back(common[k]);
            oneMinus.push_back(1LL - common[k]);
            minusEdge.push_back(-static_cast<long long>(common[k]));
        }
        if (modules.size() < 2) return std::nullopt;
        // max (b_j - (b_i + 1)) / (j - i), and min (b_j - (b_i - 1)) / (j - i) as the negated
        // max of the same with the edges negated.
        const PitchRange range{SteepestLaterSlope(modules, plusOne, edge),
                               -SteepestLaterSlope(modules, oneMinus, minusEdge)};
        if (!(range.Low < range.High)) return std::nullopt;
        return range;
    }

    // The steepest line from a point (x_i, from_i) to a point (x_j, to_j) with x_i < x_j, the
    // x given in increasing order. For each later point the steepest start lies on the lower
    // convex hull of the points before it, where the slope to it rises and then falls, so it
    // is found by bisection: n log n for the n² pairs.
    static double SteepestLaterSlope(const std::vector<long long>& x,
                                     const std::vector<long long>& from,
                                     const std::vector<long long>& to) {
        struct Point {
            long long X, Y;
        };
        // Whether a is steeper than b as seen from q, both left of q.
        const auto steeper = [](Point a, Point b, Point q) {
            return (q.Y - a.Y) * (q.X - b.X) > (q.Y - b.Y) * (q.X - a.X);
        };
        const auto turnsLeft = [](Point o, Point a, Point b) {
            return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X) > 0;
        };
        std::vector<Point> hull;
        double steepest = -1e300;
        for (std::size_t j = 0; j < x.size(); ++j) {
            const Point q{x[j], to[j]};
            if (!hull.empty()) {
                std::size_t low = 0, high = hull.size() - 1;
                while (low < high) {
                    const std::size_t middle = (low + high) / 2;
                    if (steeper(hull[middle + 1], hull[middle], q)) {
                        low = middle + 1;
                    } else {
                        high = middle;
                    }
                }
                steepest = std::max(steepest, static_cast<double>(q.Y - hull[low].Y) /
                                                  static_cast<double>(q.X - hull[low].X));
            }
            const Point p{x[j], from[j]};
            while (hull.size() >= 2 && !turnsLeft(hull[hull.size() - 2], hull.back(), p))
                hull.pop_back();
            hull.push_back(p);
        }
        return steepest;
    }

    // The grid moved into the middle half of the agreeing grids' pitches and then of their
    // starts at that pitch, away from the border where a grid only just reproduces an edge.
    // Unchanged when no grid agrees, as with filtered pictures, whose edges blur.
    static AxisGrid Confine(AxisGrid grid, const std::vector<int>& common,
                            const std::optional<PitchRange>& agreeing) {
        if (!agreeing) return grid;
        const double pitchQuarter = (agreeing->High - agreeing->Low) / 4;
        grid.Pitch =
            std::clamp(grid.Pitch, agreeing->Low + pitchQuarter, agreeing->High - pitchQuarter);
        double low = -1e300, high = 1e300;
        for (std::size_t k = 0; k < common.size(); ++k) {
            if (common[k] == kNoEdge) continue;
            const double at = common[k] - grid.Pitch * static_cast<double>(k);
            low = std::max(low, at - 0.5);
            high = std::min(high, at + 0.5);
        }
        const double startQuarter = (high - low) / 4;
        grid.Start = std::clamp(grid.Start, low + startQuarter, high - startQuarter);
        return grid;
    }

    int modules_;
    std::vector<ModuleEdge> edges_;
    std::optional<PitchRange> agreeing_;  // of the edges as Fit found them
};

// The pixel holding a real coordinate, in the decoder's 16-bit range.
Int16 PixelAt(double position) {
    constexpr double kFar = 1e9;
    if (!(std::abs(position) < kFar)) ThrowOverflow(position > 0 ? 1000000000 : -1000000000, 16);
    return Int16(static_cast<long long>(std::floor(position)));
}

// The module edge nearest a pixel edge on a grid, or -1 beyond the symbol.
int NearestEdge(const AxisGrid& grid, int pixel, int modules) {
    const double module = (static_cast<double>(pixel) - grid.Start) / grid.Pitch;
    if (!(module > -0.5 && module < static_cast<double>(modules) + 0.5)) return -1;
    return static_cast<int>(std::floor(module + 0.5));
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
    knownX.AddTimingLine(timingRow);
    knownX.AddFinderLine(f.Row(nearRow), f.Left, f.Right, true);
    knownX.AddFinderLine(f.Row(nearRow), f.Left, f.Right, false);
    knownX.AddFinderLine(f.Row(farRow), f.Left, f.Right, true);
    knownY.AddTimingLine(timingColumn);
    knownY.AddFinderLine(f.Column(nearColumn), f.Top, f.Bottom, true);
    knownY.AddFinderLine(f.Column(nearColumn), f.Top, f.Bottom, false);
    knownY.AddFinderLine(f.Column(farColumn), f.Top, f.Bottom, true);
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

void SampleScaledModules(DecodeContext& context, const ScaledGrid& grid) {
    DecodeContext& c = context;
    const Int16 n = c.SymbolSize;
    c.ModuleMatrix.Reset(n.Value(), n.Value());
    const auto count = static_cast<std::size_t>(n.Value());
    std::vector<int> xs(count), ys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double centre = static_cast<double>(i) + 0.5;
        xs[i] = PixelAt(grid.Left + centre * grid.PitchX).Value();
        ys[i] = PixelAt(grid.Top + centre * grid.PitchY).Value();
    }
    // A majority of 3 × 3 pixels keeps a grey edge left by filtering from flipping a module;
    // below 4 pixels the 3 × 3 reaches into the neighbours blurred over the module's corners.
    const int reach = grid.PitchX >= kMajorityPitch && grid.PitchY >= kMajorityPitch ? 1 : 0;
    const auto [minX, maxX] = std::minmax_element(xs.begin(), xs.end());
    const auto [minY, maxY] = std::minmax_element(ys.begin(), ys.end());
    // Every pixel read below lies between these two.
    c.PixelMask.At(*minX - reach, *minY - reach);
    c.PixelMask.At(*maxX + reach, *maxY + reach);
    const auto first = static_cast<std::size_t>(*minX - reach);
    std::vector<std::int16_t> columnSums(reach == 0 ? 0
                                                    : static_cast<std::size_t>(*maxX - *minX + 3));
    for (std::size_t j = 0; j < count; ++j) {
        const auto modules = c.ModuleMatrix.Row(static_cast<int>(j));
        if (reach == 0) {
            const auto pixels = c.PixelMask.Row(ys[j]);
            for (std::size_t i = 0; i < count; ++i)
                modules[i] = pixels[static_cast<std::size_t>(xs[i])];
            continue;
        }
        // The three rows summed down each column first, in one pass the compiler vectorizes,
        // then three of those sums across for each module.
        const auto above = c.PixelMask.Row(ys[j] - 1);
        const auto middle = c.PixelMask.Row(ys[j]);
        const auto below = c.PixelMask.Row(ys[j] + 1);
        for (std::size_t x = 0; x < columnSums.size(); ++x) {
            const std::size_t at = first + x;
            columnSums[x] = static_cast<std::int16_t>(above[at] + middle[at] + below[at]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t x = static_cast<std::size_t>(xs[i]) - first;
            const int dark = columnSums[x - 1] + columnSums[x] + columnSums[x + 1];
            modules[i] = dark >= 5 ? 1 : 0;
        }
    }
}

}  // namespace velmira::decoder

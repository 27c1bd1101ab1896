#include "decoder/locate/FinderIndex.h"

#include <algorithm>
#include <cmath>

namespace velmira::decoder {

namespace {

// Cells a side at most, whatever the finders' spread: the grid stays small in memory.
constexpr long kMostCellsASide = 256;
// Finders this few or fewer are walked in turn, which costs less than building a grid.
constexpr std::size_t kFewFinders = 64;

}  // namespace

FinderIndex::FinderIndex(const std::vector<FinderPattern>& finders) : finders_(&finders) {
    if (finders.size() <= kFewFinders) return;
    double left = finders.front().X, right = left;
    double top = finders.front().Y, bottom = top;
    for (const FinderPattern& f : finders) {
        left = std::min(left, f.X);
        right = std::max(right, f.X);
        top = std::min(top, f.Y);
        bottom = std::max(bottom, f.Y);
    }
    const double width = right - left;
    const double height = bottom - top;
    // About one finder a cell where they spread evenly.
    const double area = std::max(width * height, 1.0);
    cell_ = std::max({std::sqrt(area / static_cast<double>(finders.size())),
                      width / kMostCellsASide, height / kMostCellsASide, 1.0});
    originX_ = left;
    originY_ = top;
    columns_ = static_cast<long>(width / cell_) + 1;
    rows_ = static_cast<long>(height / cell_) + 1;
    const std::size_t cells = static_cast<std::size_t>(columns_ * rows_);
    std::vector<std::size_t> cellOf(finders.size());
    starts_.assign(cells + 1, 0);
    for (std::size_t i = 0; i < finders.size(); ++i) {
        const long column =
            std::min(columns_ - 1, static_cast<long>((finders[i].X - left) / cell_));
        const long row = std::min(rows_ - 1, static_cast<long>((finders[i].Y - top) / cell_));
        cellOf[i] = static_cast<std::size_t>(row * columns_ + column);
        ++starts_[cellOf[i] + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        starts_[c + 1] += starts_[c];
    members_.resize(finders.size());
    std::vector<std::size_t> next(starts_.begin(), starts_.end() - 1);
    for (std::size_t i = 0; i < finders.size(); ++i)
        members_[next[cellOf[i]]++] = static_cast<int>(i);
}

FinderIndex::Cells FinderIndex::CellsOf(double left, double top, double right,
                                        double bottom) const {
    Cells c;
    if (members_.empty() || !(left <= right) || !(top <= bottom)) return c;
    // Clamped before the conversion, so that a box reaching far out stays on the grid.
    const auto clampColumn = [&](double x) {
        return static_cast<long>(
            std::clamp(std::floor((x - originX_) / cell_), 0.0, static_cast<double>(columns_ - 1)));
    };
    const auto clampRow = [&](double y) {
        return static_cast<long>(
            std::clamp(std::floor((y - originY_) / cell_), 0.0, static_cast<double>(rows_ - 1)));
    };
    if (right < originX_ || bottom < originY_) return c;
    c.Left = clampColumn(left);
    c.Right = clampColumn(right);
    c.Top = clampRow(top);
    c.Bottom = clampRow(bottom);
    c.Empty = false;
    return c;
}

void FinderIndex::Within(double left, double top, double right, double bottom,
                         std::vector<int>& out) const {
    out.clear();
    AnyWithin(left, top, right, bottom, [&](int i) {
        out.push_back(i);
        return false;
    });
    // Walked in turn or from one cell, the indices are ascending already.
    if (!members_.empty() && columns_ * rows_ > 1) std::sort(out.begin(), out.end());
}

}  // namespace velmira::decoder

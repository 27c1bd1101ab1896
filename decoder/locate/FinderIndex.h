#pragma once

#include <cstddef>
#include <vector>

#include "decoder/locate/FinderPatterns.h"

namespace velmira::decoder {

// The finders of a picture bucketed by where their centres lie, on a grid of square cells
// about as many as the finders, so that those near a point or a side are found without
// visiting every other finder. A few finders are not bucketed: they are walked in turn.
class FinderIndex {
public:
    explicit FinderIndex(const std::vector<FinderPattern>& finders);

    // The indices, ascending, of the finders whose centres lie in the box from (left, top) to
    // (right, bottom), edges included; the box given may be wider than the one wanted, so a
    // caller checks each finder returned as it would have checked every one.
    void Within(double left, double top, double right, double bottom, std::vector<int>& out) const;

    // Whether a finder in that box makes `accept` true, visiting them in no set order.
    template <typename Accept>
    bool AnyWithin(double left, double top, double right, double bottom, Accept accept) const {
        const auto inBox = [&](const FinderPattern& f) {
            return f.X >= left && f.X <= right && f.Y >= top && f.Y <= bottom;
        };
        if (members_.empty()) {
            for (std::size_t k = 0; k < finders_->size(); ++k) {
                if (inBox((*finders_)[k]) && accept(static_cast<int>(k))) return true;
            }
            return false;
        }
        const Cells cells = CellsOf(left, top, right, bottom);
        if (cells.Empty) return false;
        for (long row = cells.Top; row <= cells.Bottom; ++row) {
            for (long column = cells.Left; column <= cells.Right; ++column) {
                const std::size_t cell = static_cast<std::size_t>(row * columns_ + column);
                for (std::size_t k = starts_[cell]; k < starts_[cell + 1]; ++k) {
                    const int i = members_[k];
                    if (inBox((*finders_)[static_cast<std::size_t>(i)]) && accept(i)) return true;
                }
            }
        }
        return false;
    }

private:
    struct Cells {
        bool Empty = true;
        long Left = 0, Top = 0, Right = 0, Bottom = 0;
    };
    Cells CellsOf(double left, double top, double right, double bottom) const;

    const std::vector<FinderPattern>* finders_;
    double originX_ = 0;
    double originY_ = 0;
    double cell_ = 1;
    long columns_ = 1;
    long rows_ = 1;
    std::vector<std::size_t> starts_;  // each cell's first member, and one past the last cell's
    std::vector<int> members_;         // finder indices, cell by cell, ascending within a cell;
                                       // none where the finders are walked in turn
};

}  // namespace velmira::decoder

#include "decoder/geometry/RmqrLayout.h"

#include "decoder/geometry/RmqrTables.h"

namespace velmira::decoder {

namespace {

class FunctionMarker {
public:
    explicit FunctionMarker(RmqrLayout& layout) : l_(layout) {}
    void Mark(int x, int y) {
        if (x >= 0 && x < l_.Width && y >= 0 && y < l_.Height)
            l_.Function[static_cast<std::size_t>(x + y * l_.Width)] = 1;
    }
    void Box(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Mark(x, y);
    }

private:
    RmqrLayout& l_;
};

void MarkFunctionPatterns(RmqrLayout& l) {
    const int w = l.Width;
    const int h = l.Height;
    FunctionMarker m(l);
    m.Box(0, 0, 7, 7);      // the finder pattern with its separator (below it only where h > 7)
    m.Box(0, 0, w - 1, 0);  // timing patterns along the top and bottom edges
    m.Box(0, h - 1, w - 1, h - 1);
    m.Box(0, 0, 0, h - 1);  // and down the left and right edges
    m.Box(w - 1, 0, w - 1, h - 1);
    m.Box(w - 5, h - 5, w - 1, h - 1);  // the finder sub-pattern
    m.Box(w - 2, 0, w - 1, 1);          // the corner finder pattern at the top right
    m.Box(0, h - 2, 1, h - 1);          // and at the bottom left, with the bottom row
    for (const int column : RmqrAlignmentColumns(w)) {
        m.Box(column, 0, column, h - 1);  // the vertical timing pattern between them
        m.Box(column - 1, 0, column + 1, 2);
        m.Box(column - 1, h - 3, column + 1, h - 1);
    }
    for (int bit = 0; bit < 18; ++bit) {
        const std::size_t b = static_cast<std::size_t>(bit);
        // Three columns of five beside the finder pattern and three modules after them;
        // beside the finder sub-pattern the same above and to the left of it.
        const int fx = bit < 15 ? 8 + bit / 5 : 11;
        const int fy = bit < 15 ? 1 + bit % 5 : 1 + bit - 15;
        const int sx = bit < 15 ? w - 8 + bit / 5 : w - 5 + bit - 15;
        const int sy = bit < 15 ? h - 6 + bit % 5 : h - 6;
        l.FormatFinder[b] = fx + fy * w;
        l.FormatSubFinder[b] = sx + sy * w;
        m.Mark(fx, fy);
        m.Mark(sx, sy);
    }
}

// Two columns at a time from the right, up then down, the right module of each pair first;
// function modules are passed over.
void WalkDataModules(RmqrLayout& l) {
    bool upward = true;
    for (int right = l.Width - 2; right >= 0; right -= 2) {
        for (int step = 0; step < l.Height; ++step) {
            const int y = upward ? l.Height - 1 - step : step;
            for (int x = right; x >= right - 1 && x >= 0; --x) {
                const int cell = x + y * l.Width;
                if (l.Function[static_cast<std::size_t>(cell)] == 0) l.DataCells.push_back(cell);
            }
        }
        upward = !upward;
    }
}

}  // namespace

RmqrLayout MakeRmqrLayout(int version) {
    RmqrLayout l;
    l.Version = version;
    l.Width = RmqrWidth(version);
    l.Height = RmqrHeight(version);
    l.Function.assign(static_cast<std::size_t>(l.Width * l.Height), 0);
    MarkFunctionPatterns(l);
    WalkDataModules(l);
    return l;
}

}  // namespace velmira::decoder

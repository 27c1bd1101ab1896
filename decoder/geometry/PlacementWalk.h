#pragma once

namespace velmira::decoder {

// The placement walk of ISO/IEC 18004 (7.7.3), held in plain integers while it runs: every
// coordinate stays within the grid's -1 .. 176, so none of this arithmetic can leave 16 bits.
struct PlacementWalk {
    int Column;
    int Row;
    int Direction;  // -1 moving up, +1 moving down
    int Side;       // 0 right cell of the column pair next, 1 left cell
    int Read;       // codewords read so far
};

// One step of the walk: right cell then left cell of a column pair, up or down the pair, and
// at its end into the next pair to the left. The vertical timing column 6 is stepped over at
// the top of the pair of columns 8 and 7, which is always crossed upward.
inline void Move(PlacementWalk& w, int last) {
    if (w.Side == 0) {
        w.Column -= 1;
        w.Side = 1;
        return;
    }
    w.Side = 0;
    if (w.Direction == -1 && w.Row == 0) {
        w.Column -= 1;
        w.Direction = 1;
        if (w.Column == 6) w.Column = 5;
    } else if (w.Row == last && w.Direction == 1) {
        w.Column -= 1;
        w.Direction = -1;
    } else {
        w.Column += 1;
        w.Row += w.Direction;
    }
}

}  // namespace velmira::decoder

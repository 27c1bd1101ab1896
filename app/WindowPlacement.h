#pragma once

#include "app/Twips.h"

namespace velmira::app {

// What a window manager's frame adds round a window's client area on each side, in twips
// (in the order of _NET_FRAME_EXTENTS).
struct FrameExtents {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
};

// The client area of a window whose frame, of the given extents, is to take `frame`: the
// frame moved as little as possible to lie wholly on the available area (its top-left corner
// on it where the frame is the larger), the client area inside it, at least a pixel across.
TwipsRect ClientAreaOnArea(const TwipsRect& frame, const FrameExtents& extents,
                           const TwipsRect& available);

// Where a window of the given size (frame included) goes beside the main window: `gap` twips
// to its right and level with its top. Where that would run off the available area of the
// screen, the first of these places that lies wholly on the area without covering the main
// window: on the right, moved up or down as far as needed; on the left, likewise; below;
// above (the last two level with the main window's left edge as far as the area allows).
// Where none does, the place on the right, moved just far enough to lie on the area; a
// window larger than the area keeps its top-left corner, and so its title bar, on it.
TwipsRect PlaceBesideMainWindow(const TwipsRect& main, TwipsSize window, const TwipsRect& available,
                                int gap);

// The main window grown so that its text box, `textBox` twips high now, becomes `text` twips
// high, as far as half the available area's height allows, and moved up as far as it must be
// to stay on the area; never lower than it is, and where it is tall enough, unmoved.
TwipsRect GrownForText(const TwipsRect& main, int textBox, int text, const TwipsRect& available);

}  // namespace velmira::app

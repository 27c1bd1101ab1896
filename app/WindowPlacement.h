#pragma once

#include "app/Twips.h"

namespace velmira::app {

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

#include "app/WindowPlacement.h"

#include <algorithm>

namespace velmira::app {

namespace {

// The start of a span of `size` moved as little as possible to lie within the area's span;
// the area's start wins when the span is the longer.
int MoveInto(int start, int size, int areaStart, int areaSize) {
    return std::max(areaStart, std::min(start, areaStart + areaSize - size));
}

bool LiesWithin(const TwipsRect& r, const TwipsRect& area) {
    return r.Left >= area.Left && r.Top >= area.Top && r.Left + r.Width <= area.Left + area.Width &&
           r.Top + r.Height <= area.Top + area.Height;
}

bool Overlaps(const TwipsRect& a, const TwipsRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

}  // namespace

TwipsRect PlaceBesideMainWindow(const TwipsRect& main, TwipsSize window, const TwipsRect& available,
                                int gap) {
    const int w = window.Width;
    const int h = window.Height;
    const int right = main.Left + main.Width + gap;
    const TwipsRect designed{right, main.Top, w, h};
    if (LiesWithin(designed, available)) return designed;

    const int level = MoveInto(main.Top, h, available.Top, available.Height);
    const int aligned = MoveInto(main.Left, w, available.Left, available.Width);
    const TwipsRect besides[] = {
        {right, level, w, h},
        {main.Left - gap - w, level, w, h},
        {aligned, main.Top + main.Height + gap, w, h},
        {aligned, main.Top - gap - h, w, h},
    };
    for (const TwipsRect& place : besides) {
        if (LiesWithin(place, available) && !Overlaps(place, main)) return place;
    }
    return {MoveInto(right, w, available.Left, available.Width), level, w, h};
}

TwipsRect ClientAreaOnArea(const TwipsRect& frame, const FrameExtents& extents,
                           const TwipsRect& available) {
    const int left = MoveInto(frame.Left, frame.Width, available.Left, available.Width);
    const int top = MoveInto(frame.Top, frame.Height, available.Top, available.Height);
    return {left + extents.Left, top + extents.Top,
            std::max(kTwipsPerPixel, frame.Width - extents.Left - extents.Right),
            std::max(kTwipsPerPixel, frame.Height - extents.Top - extents.Bottom)};
}

TwipsRect GrownForText(const TwipsRect& main, int textBox, int text, const TwipsRect& available) {
    const int limit = std::max(main.Height, available.Height / 2);
    const int height = std::clamp(main.Height + text - textBox, main.Height, limit);
    if (height == main.Height) return main;
    return {main.Left, MoveInto(main.Top, height, available.Top, available.Height), main.Width,
            height};
}

}  // namespace velmira::app

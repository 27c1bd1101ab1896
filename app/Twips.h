#pragma once

#include <QRect>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace velmira::app {

// Places and sizes are in twips, 1/1440 inch. A window's width and height include its frame;
// a control's place is relative to its window's client area.
struct TwipsRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};

struct TwipsSize {
    int Width = 0;
    int Height = 0;

    friend bool operator==(const TwipsSize&, const TwipsSize&) = default;
};

// 1,440 twips to the inch and 96 of Qt's device-independent pixels to the inch.
inline constexpr int kTwipsPerPixel = 15;

constexpr int PixelsToTwips(int pixels) {
    return pixels * kTwipsPerPixel;
}
constexpr double PixelsToTwips(double pixels) {
    return pixels * kTwipsPerPixel;
}
constexpr double TwipsToPixels(double twips) {
    return twips / kTwipsPerPixel;
}

// A real number kept as a 16-bit integer: rounded to nearest, a tie going to the even
// neighbour (2.5 gives 2, 3.5 gives 4); none when the result does not fit.
inline std::optional<std::int16_t> RoundToInt16(double value) {
    // nearbyint rounds in the default mode, to nearest with ties to even.
    const double rounded = std::nearbyint(value);
    if (!(rounded >= std::numeric_limits<std::int16_t>::min() &&
          rounded <= std::numeric_limits<std::int16_t>::max())) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

// Whole pixels for a place or size in twips; the windows' design values are all multiples
// of 15, so nothing is lost on them.
inline int TwipsToWholePixels(int twips) {
    return static_cast<int>(std::nearbyint(TwipsToPixels(twips)));
}

inline QRect PixelRect(const TwipsRect& r) {
    return {TwipsToWholePixels(r.Left), TwipsToWholePixels(r.Top), TwipsToWholePixels(r.Width),
            TwipsToWholePixels(r.Height)};
}

inline TwipsRect TwipsRectOf(const QRect& pixels) {
    return {PixelsToTwips(pixels.x()), PixelsToTwips(pixels.y()), PixelsToTwips(pixels.width()),
            PixelsToTwips(pixels.height())};
}

}  // namespace velmira::app

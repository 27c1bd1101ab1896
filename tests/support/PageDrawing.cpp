#include "tests/support/PageDrawing.h"

#include <algorithm>
#include <cmath>

namespace velmira::testing {

std::array<double, 2> OwnToPage(const Placement& p, int n, double u, double v) {
    if (p.Mirrored) u = n - u;
    for (int k = 0; k < p.Orientation / 90; ++k) {
        const double turned = n - v;
        v = u;
        u = turned;
    }
    return {p.Left + u * p.Pitch, p.Top + v * p.Pitch};
}

bool DarkAt(const Symbol& s, const Placement& p, double x, double y) {
    double u = (x - p.Left) / p.Pitch;
    double v = (y - p.Top) / p.Pitch;
    const int n = s.Width;
    for (int k = 0; k < p.Orientation / 90; ++k) {
        const double back = n - u;
        u = v;
        v = back;
    }
    if (p.Mirrored) u = n - u;
    if (u < 0 || v < 0 || u >= n || v >= n) return false;
    return s.IsDark(static_cast<int>(u), static_cast<int>(v));
}

Page::Page(int width, int height, Rgb background)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height, background) {}

void Page::Fill(int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x)
            At(x, y) = colour;
    }
}

void Page::Text(int x0, int y0, int x1, int lines, Rgb colour) {
    unsigned seed = static_cast<unsigned>(x0 * 31 + y0 * 17 + 7);
    for (int line = 0; line < lines; ++line) {
        const int top = y0 + line * 18;
        for (int x = x0; x < x1;) {
            seed = seed * 1103515245u + 12345u;
            const int glyph = 3 + static_cast<int>((seed >> 16) % 7);
            const int height = 6 + static_cast<int>((seed >> 8) % 6);
            Fill(x, top + 12 - height, std::min(x1, x + glyph), top + 12, colour);
            x += glyph + 2 + ((seed >> 20) % 5 == 0 ? 6 : 0);
        }
    }
}

void Page::Draw(const Symbol& s, const Placement& p) {
    const double quiet = 4 * p.Pitch;
    const double side = s.Width * p.Pitch;
    const int x0 = static_cast<int>(std::floor(p.Left - quiet));
    const int y0 = static_cast<int>(std::floor(p.Top - quiet));
    const int x1 = static_cast<int>(std::ceil(p.Left + side + quiet));
    const int y1 = static_cast<int>(std::ceil(p.Top + side + quiet));
    constexpr int kSub = 4;
    for (int y = std::max(0, y0); y < std::min(height_, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(width_, x1); ++x) {
            double share = 0;
            if (p.Averaged) {
                for (int sy = 0; sy < kSub; ++sy) {
                    for (int sx = 0; sx < kSub; ++sx) {
                        share += DarkAt(s, p, x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub)
                                     ? 1.0 / (kSub * kSub)
                                     : 0;
                    }
                }
            } else {
                share = DarkAt(s, p, x + 0.5, y + 0.5) ? 1 : 0;
            }
            const auto mix = [&](std::uint8_t d, std::uint8_t l) {
                return static_cast<std::uint8_t>(std::lround(share * d + (1 - share) * l));
            };
            At(x, y) = {mix(p.Dark.R, p.Light.R), mix(p.Dark.G, p.Light.G),
                        mix(p.Dark.B, p.Light.B)};
        }
    }
}

std::vector<std::uint8_t> Page::Bmp() const {
    return MakeBmp24(width_, height_, [this](int x, int y) {
        return pixels_[static_cast<std::size_t>(y) * width_ + x];
    });
}

}  // namespace velmira::testing

#include "app/FormQRImage.h"

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/Twips.h"

namespace velmira::app {

namespace {

constexpr int kFrameWidth = 360;
constexpr int kFrameHeight = 600;
constexpr QRgb kLineColour = 0;  // black
// Red stands out on dark modules and light ones alike.
constexpr QRgb kOutlineColour = 0xffe02020;
// The outlines' numbers stand this far (twips of the shown picture) above the corner, in
// labels about this tall.
constexpr double kLabelHeight = 300;
constexpr double kLabelGap = 45;
// The numbers read as designed, in twips of the shown picture: seven-segment digits.
constexpr double kDigitWidth = 150;
constexpr double kDigitHeight = 240;
// Far below a pixel, far above a double's rounding.
constexpr double kWholeSlack = 1e-6;

// The segments a, b, c, d, e, f, g of each digit, as the usual seven-segment display lights
// them: a top, b top right, c bottom right, d bottom, e bottom left, f top left, g middle.
constexpr std::array<std::uint8_t, 10> kSegments = {0x3f, 0x06, 0x5b, 0x4f, 0x66,
                                                    0x6d, 0x7d, 0x07, 0x7f, 0x6f};

}  // namespace

void FormQRImage::Form_Load() {
    drawing_ = 0;
    Hide();
}

void FormQRImage::SetPicture(const QImage& picture) {
    const PictureBoxId box = PictureBoxId::FormQRImagePicture1;
    platform_.SetPicture(box, picture);
    outlines_.clear();
    scale_ = 1;
    const TwipsSize full = platform_.PictureBoxSize(box);
    const TwipsRect area = platform_.AvailableArea(WindowId::FormQRImage);
    if (full.Width <= 0 || full.Height <= 0) return;
    const double across = static_cast<double>(area.Width - kFrameWidth) / full.Width;
    const double down = static_cast<double>(area.Height - kFrameHeight) / full.Height;
    const double scale = std::min(across, down);
    if (scale >= 1 || scale <= 0) return;
    // Whole pixels, at least one, so that the window never outgrows the area by rounding;
    // the side that limits the scale comes out whole, not a hair short of it.
    const auto shrunk = [&](int twips) {
        return static_cast<int>(
            std::max(1.0, std::floor(TwipsToPixels(twips) * scale + kWholeSlack)));
    };
    const int width = shrunk(full.Width);
    platform_.ShowPictureScaled(box, PixelsToTwips(width), PixelsToTwips(shrunk(full.Height)));
    scale_ = width / TwipsToPixels(full.Width);
}

void FormQRImage::ReSize_of_QRCode() {
    const TwipsSize size = FittedSize();
    platform_.ResizeWindow(WindowId::FormQRImage, size.Width, size.Height);
}

TwipsSize FormQRImage::FittedSize() const {
    const TwipsSize picture = platform_.PictureBoxSize(PictureBoxId::FormQRImagePicture1);
    int width = picture.Width + kFrameWidth;
    if (captionWhole_) width = std::max(width, platform_.CaptionWidth(WindowId::FormQRImage));
    return {width, picture.Height + kFrameHeight};
}

void FormQRImage::ClearLines() {
    const QImage picture = Picture();
    SetPicture(picture);
}

void FormQRImage::OutlineSymbols(const std::vector<decoder::SymbolCorners>& symbols,
                                 std::optional<std::size_t> strong, int firstNumber) {
    const PictureBoxId box = PictureBoxId::FormQRImagePicture1;
    const auto shown = [this](double pixels) { return PixelsToTwips(pixels * scale_); };
    outlines_ = symbols;
    int number = 0;
    for (const decoder::SymbolCorners& corners : symbols) {
        const bool wide = strong == static_cast<std::size_t>(number);
        ++number;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const decoder::PicturePoint& from = corners[k];
            const decoder::PicturePoint& to = corners[(k + 1) % corners.size()];
            if (wide) {
                platform_.DrawStrongLine(box, shown(from.X), shown(from.Y), shown(to.X),
                                         shown(to.Y), kOutlineColour);
            } else {
                platform_.DrawLine(box, shown(from.X), shown(from.Y), shown(to.X), shown(to.Y),
                                   kOutlineColour);
            }
        }
        // Beside the corner nearest the picture's top left, inside the quiet zone where the
        // picture leaves room above the symbol.
        const auto nearest =
            std::min_element(corners.begin(), corners.end(),
                             [](const auto& a, const auto& b) { return a.X + a.Y < b.X + b.Y; });
        const double left = shown(nearest->X);
        if (!labelNumbers_) {
            DrawNumber(number, left, std::max(0.0, shown(nearest->Y) - kDigitHeight - kLabelGap));
            continue;
        }
        const double top = std::max(0.0, shown(nearest->Y) - kLabelHeight - kLabelGap);
        platform_.DrawLabel(box, left, top, QString::number(firstNumber - 1 + number),
                            kOutlineColour);
    }
}

void FormQRImage::DrawNumber(int number, double left, double top) {
    const QString digits = QString::number(number);
    const double w = kDigitWidth;
    const double h = kDigitHeight / 2;
    for (const QChar digit : digits) {
        const std::uint8_t lit = kSegments.at(static_cast<std::size_t>(digit.digitValue()));
        struct Segment {
            double X1, Y1, X2, Y2;
        };
        const Segment segments[] = {
            {0, 0, w, 0},     {w, 0, w, h}, {w, h, w, 2 * h}, {0, 2 * h, w, 2 * h},
            {0, h, 0, 2 * h}, {0, 0, 0, h}, {0, h, w, h},
        };
        for (int s = 0; s < 7; ++s) {
            if ((lit >> s & 1) == 0) continue;
            const Segment& g = segments[s];
            platform_.DrawLine(PictureBoxId::FormQRImagePicture1, left + g.X1, top + g.Y1,
                               left + g.X2, top + g.Y2, kOutlineColour);
        }
        left += w + kLabelGap;
    }
}

void FormQRImage::Picture1_MouseDown(double x, double y) {
    const auto pressX = RoundToInt16(x);
    const auto pressY = RoundToInt16(y);
    // Beyond 32,767 twips (2,184 pixels) a press point has no 16-bit value; such a press
    // starts no drawing rather than one from a wrong point.
    if (!pressX || !pressY) return;
    pressX_ = *pressX;
    pressY_ = *pressY;
    drawing_ = 1;
}

void FormQRImage::Picture1_MouseMove(double x, double y) {
    if (drawing_ != 1) return;
    platform_.DrawLine(PictureBoxId::FormQRImagePicture1, pressX_, pressY_, x, y, kLineColour);
}

void FormQRImage::Picture1_MouseUp() {
    drawing_ = 0;
}

void FormQRImage::Picture1_DblClick(double x, double y) {
    drawing_ = 0;
    if (!outlineChosen_ || scale_ <= 0) return;
    const QPointF at(TwipsToPixels(x) / scale_, TwipsToPixels(y) / scale_);
    for (std::size_t k = 0; k < outlines_.size(); ++k) {
        QPolygonF outline;
        for (const decoder::PicturePoint& corner : outlines_[k])
            outline << QPointF(corner.X, corner.Y);
        if (outline.containsPoint(at, Qt::OddEvenFill)) {
            outlineChosen_(k);
            return;
        }
    }
}

}  // namespace velmira::app

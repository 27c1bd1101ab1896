#include "app/FormQRImage.h"

#include "app/Twips.h"

namespace velmira::app {

namespace {

constexpr int kFrameWidth = 360;
constexpr int kFrameHeight = 600;
constexpr QRgb kLineColour = 0;  // black

}  // namespace

void FormQRImage::Form_Load() {
    drawing_ = 0;
    Hide();
}

void FormQRImage::SetPicture(const QImage& picture) {
    platform_.SetPicture(PictureBoxId::FormQRImagePicture1, picture);
}

void FormQRImage::ReSize_of_QRCode() {
    const TwipsSize size = FittedSize();
    platform_.ResizeWindow(WindowId::FormQRImage, size.Width, size.Height);
}

TwipsSize FormQRImage::FittedSize() const {
    const TwipsSize picture = platform_.PictureBoxSize(PictureBoxId::FormQRImagePicture1);
    return {picture.Width + kFrameWidth, picture.Height + kFrameHeight};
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

}  // namespace velmira::app

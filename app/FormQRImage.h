#pragma once

#include <QImage>
#include <cstdint>

#include "app/Platform.h"

namespace velmira::app {

// The symbol image window: it holds the picture that the main window saves for the decoder,
// fits itself round it, and lets the user draw a fan of lines over it with the mouse.
class FormQRImage {
public:
    explicit FormQRImage(Platform& platform) : platform_(platform) {}

    // Created hidden, with drawing off.
    void Form_Load();

    void Show() { platform_.ShowWindow(WindowId::FormQRImage); }
    void Hide() { platform_.HideWindow(WindowId::FormQRImage); }
    void Place(int left, int top) { platform_.MoveWindow(WindowId::FormQRImage, left, top); }
    void SetPicture(const QImage& picture);
    // The picture as it was set, without the lines drawn over it.
    QImage Picture() const { return platform_.Picture(PictureBoxId::FormQRImagePicture1); }

    // The window 360 twips wider and 600 twips taller than Picture1.
    void ReSize_of_QRCode();
    // The size that ReSize_of_QRCode gives the window, frame included.
    TwipsSize FittedSize() const;

    // Mouse events of Picture1, in twips from its top left. Any button starts and ends a
    // drawing; the button and shift state are not looked at.
    void Picture1_MouseDown(double x, double y);
    void Picture1_MouseMove(double x, double y);
    void Picture1_MouseUp();

private:
    Platform& platform_;
    std::int16_t pressX_ = 0;
    std::int16_t pressY_ = 0;
    std::int16_t drawing_ = 0;  // 1 between a press and its release
};

}  // namespace velmira::app

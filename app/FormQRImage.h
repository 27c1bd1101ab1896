#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/Platform.h"
#include "decoder/SymbolRead.h"

namespace velmira::app {

// The symbol image window: it holds the picture that the main window saves for the decoder,
// fits itself round it, and lets the user draw a fan of lines over it with the mouse.
class FormQRImage {
public:
    explicit FormQRImage(Platform& platform) : platform_(platform) {}

    // Created hidden, with drawing off.
    void Form_Load();

    void Show() {
        shown_ = true;
        platform_.ShowWindow(WindowId::FormQRImage);
    }
    void Hide() {
        shown_ = false;
        platform_.HideWindow(WindowId::FormQRImage);
    }
    // Shown by the last of Show and Hide.
    bool IsShown() const { return shown_; }
    void Place(int left, int top) { platform_.MoveWindow(WindowId::FormQRImage, left, top); }
    // Where the window fitted round the picture would not fit in the screen's available area,
    // the picture is shown scaled down, keeping its aspect, so that the window does.
    void SetPicture(const QImage& picture);
    // The picture as it was set, without the lines drawn over it and unscaled.
    QImage Picture() const { return platform_.Picture(PictureBoxId::FormQRImagePicture1); }
    // Shown pixels to a pixel of the picture: 1, or less for a picture scaled down.
    double ShownScale() const { return scale_; }

    // The window 360 twips wider and 600 twips taller than Picture1; where the caption is
    // kept whole, never narrower than it needs.
    void ReSize_of_QRCode();
    // The full profile keeps the caption whole (the default); the designed reading keeps
    // the designed width, however narrow the picture.
    void KeepCaptionWhole(bool on) { captionWhole_ = on; }
    // The full profile numbers the outlines on filled labels (the default); the designed
    // reading, in thin seven-segment strokes.
    void LabelNumbers(bool on) { labelNumbers_ = on; }
    // The size that ReSize_of_QRCode gives the window, frame included.
    TwipsSize FittedSize() const;

    // Outlines each symbol, numbered from 1 in the order given, on the shown picture as the
    // user's lines are drawn; the corners are in the picture's own pixels.
    // The one at `strong`, where given, is drawn wider. Each number stands on a filled label.
    // A page of a document numbers its symbols on from the pages before it: the first
    // outline's number is `firstNumber`.
    void OutlineSymbols(const std::vector<decoder::SymbolCorners>& symbols,
                        std::optional<std::size_t> strong = std::nullopt, int firstNumber = 1);
    // Shows the picture again without the lines drawn over it.
    void ClearLines();

    // Mouse events of Picture1, in twips from its top left. Any button starts and ends a
    // drawing; the button and shift state are not looked at.
    void Picture1_MouseDown(double x, double y);
    void Picture1_MouseMove(double x, double y);
    void Picture1_MouseUp();
    // A double-click inside an outline hands its number, from 0, to `chosen`.
    void Picture1_DblClick(double x, double y);
    void OnOutlineChosen(std::function<void(std::size_t)> chosen) {
        outlineChosen_ = std::move(chosen);
    }

private:
    void DrawNumber(int number, double left, double top);

    Platform& platform_;
    std::int16_t pressX_ = 0;
    std::int16_t pressY_ = 0;
    std::int16_t drawing_ = 0;  // 1 between a press and its release
    bool shown_ = false;
    bool captionWhole_ = true;
    bool labelNumbers_ = true;
    double scale_ = 1;
    // The outlines last drawn, in the picture's own pixels.
    std::vector<decoder::SymbolCorners> outlines_;
    std::function<void(std::size_t)> outlineChosen_;
};

}  // namespace velmira::app

#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "app/FormQRImage.h"
#include "app/PictureBox.h"

namespace velmira::app {

// FormQRImage's window: a tool window beside the main window, without a close button and
// not in the task bar, holding Picture1.
class QRImageWindow : public QWidget {
    Q_OBJECT

public:
    explicit QRImageWindow(QWidget* owner);

    void Attach(FormQRImage* form) { form_ = form; }
    PictureBox& Picture1() const { return *picture1_; }
    // The window's place and size, frame included, kept wholly on the available area of the
    // screen, in pixels.
    void PlaceFrameAt(QPoint topLeft, const QRect& available);
    void SizeFrameTo(QSize size, const QRect& available);
    // From now on the window may close, as the program ends.
    void AllowClose() { closeAllowed_ = true; }
    // Every decode hides the window and shows it again with the new picture. The window is
    // hidden only once the running command is over without showing it again, so that a
    // window manager sees it stay rather than leave and come back, to be placed anew and to
    // forget what it was told of the window as it left.
    void ShowNow();
    void HideAfterCommand();

protected:
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    void Picture1_MouseDown(QPointF position);
    void Picture1_MouseMove(QPointF position);
    void Picture1_MouseUp();

private:
    bool FrameKnown() const;
    QMargins ExpectedFrame() const;
    void FitFrame();
    void AskAgainOnceFramed();

    PictureBox* picture1_;
    FormQRImage* form_ = nullptr;
    bool closeAllowed_ = false;
    bool hidePending_ = false;
    // The frame asked for and the area it must lie on, in pixels.
    QRect frame_;
    QRect available_;
    // Fitted before the frame was known: to be fitted again with the frame's own extents.
    bool refitOnceFramed_ = false;
};

}  // namespace velmira::app

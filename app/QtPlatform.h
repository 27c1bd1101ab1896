#pragma once

#include <chrono>
#include <memory>

#include "app/FormMain.h"
#include "app/FormQRImage.h"
#include "app/MainWindow.h"
#include "app/Platform.h"
#include "app/QRImageWindow.h"

namespace velmira::app {

// The platform services on Qt Widgets: FormMain's and FormQRImage's windows (built hidden),
// the system clipboard, the file dialog and message boxes. 15 twips make one of Qt's
// device-independent pixels. Needs a QApplication.
class QtPlatform final : public Platform {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Hands the windows' events to the forms from now on.
    void Attach(FormMain& formMain, FormQRImage& qrImage);
    // Shows the main window and waits (a few seconds at most) until the window system has
    // shown it, so that the frame drawn round it, if any, is known; then sizes it so that it
    // measures the designed size frame included. Form_Load then measures the window as every
    // resize will.
    void ShowMainWindowFramed();

    MainWindow& FormMainWindow() const { return *main_; }
    QRImageWindow& FormQRImageWindow() const { return *qrImage_; }

    void ShowWindow(WindowId window) override;
    void HideWindow(WindowId window) override;
    void RaiseWindow(WindowId window) override;
    QString Caption(WindowId window) const override;
    void SetCaption(WindowId window, const QString& caption) override;
    TwipsRect Geometry(WindowId window) const override;
    void MoveWindow(WindowId window, int left, int top) override;
    void ResizeWindow(WindowId window, int width, int height) override;
    int CaptionWidth(WindowId window) const override;
    TwipsSize ClientSize(WindowId window) const override;
    TwipsRect AvailableArea(WindowId window) const override;
    void EndProgram() override;

    QString Text() const override;
    void SetText(const QString& text) override;
    TwipsSize TextBoxSize() const override;
    void ResizeTextBox(int width, int height) override;
    int TextHeight() const override;

    void PlaceReadList(std::optional<TwipsRect> place) override;
    void SetReadRows(const std::vector<ReadRow>& rows) override;
    void SelectReadRow(std::size_t row) override;
    void SetPageButtons(bool shown, bool previous, bool next) override;

    QImage LoadPicture(const QString& path, PictureFormats formats) override;
    bool HoldsDocument(const QString& path) const override;
    std::unique_ptr<picture::PageDocument> LoadDocument(const QString& path) override;
    void SavePicture(const QImage& picture, const QString& path) override;
    void SetPicture(PictureBoxId box, const QImage& picture) override;
    QImage Picture(PictureBoxId box) const override;
    TwipsSize PictureBoxSize(PictureBoxId box) const override;
    void ShowPictureScaled(PictureBoxId box, int width, int height) override;
    void DrawLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                  QRgb colour) override;
    void DrawStrongLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                        QRgb colour) override;
    void DrawLabel(PictureBoxId box, double left, double top, const QString& text,
                   QRgb colour) override;

    bool ClipboardHasBitmap() const override;
    QImage ClipboardBitmap() const override;
    void SetClipboardBitmap(const QImage& picture) override;
    void SetClipboardText(const QString& text) override;
    // Through the window system's grab under X11, through the desktop portal under Wayland.
    std::optional<QImage> CaptureScreen(QString& failure) override;
    std::optional<QImage> CaptureScreenPart(QString& failure) override;

    std::optional<QString> OpenFileName(const QString& title,
                                        const std::vector<FileFilter>& filters,
                                        std::size_t initialFilter) override;
    // The box is a progress dialog beside the windows, not modal to them, so that they can be
    // closed meanwhile.
    WorkEnd RunAwayFromWindows(const QString& text, std::chrono::milliseconds limit,
                               std::function<void(std::stop_token)> work) override;
    // Whether every work that RunAwayFromWindows left running has ended, waiting `patience`
    // at most: the program must not tear down what such work still uses.
    bool WorkEnded(std::chrono::milliseconds patience) const;
    void ShowMessageBox(const QString& text, const QString& title, MessageIcon icon) override;

    bool FileExists(const QString& path) const override;
    void RemoveFile(const QString& path) override;

private:
    QWidget& Window(WindowId window) const;
    PictureBox& Box(PictureBoxId box) const;

    struct RunningWork;

    std::unique_ptr<MainWindow> main_;
    // Shared with every worker thread, which may outlive this object.
    std::shared_ptr<RunningWork> running_;
    QRImageWindow* qrImage_;  // owned by the main window
};

}  // namespace velmira::app

#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

#include "app/PictureFiles.h"
#include "app/Platform.h"

namespace velmira::testing {

using namespace velmira::app;  // the fakes speak in the desktop program's terms

// The platform without a display: windows, the text box, the clipboard, the dialog and the
// message boxes are plain state that a test arranges and inspects. Pictures and files are
// the real ones, so the decoder reads what the program would have written.
class FakePlatform final : public Platform {
public:
    struct Window {
        bool Visible = false;
        QString Caption;
        TwipsRect Rect;
    };
    struct Message {
        QString Text;
        QString Title;
        MessageIcon Icon = MessageIcon::Warning;

        friend bool operator==(const Message&, const Message&) = default;
        friend void PrintTo(const Message& m, std::ostream* out) {
            *out << '{' << m.Text.toStdString() << " / " << m.Title.toStdString()
                 << (m.Icon == MessageIcon::Warning ? " / warning}" : " / information}");
        }
    };
    struct Line {
        PictureBoxId Box;
        double X1, Y1, X2, Y2;
        QRgb Colour;

        friend bool operator==(const Line&, const Line&) = default;
        friend void PrintTo(const Line& l, std::ostream* out) {
            *out << '(' << l.X1 << ", " << l.Y1 << ")-(" << l.X2 << ", " << l.Y2 << ") colour "
                 << l.Colour;
        }
    };

    // Both windows hidden, with the designed captions and sizes.
    FakePlatform();

    Window& Of(WindowId window) { return windows_[window]; }

    // Arranged by the tests.
    std::deque<std::optional<QString>> DialogAnswers;  // none: the user cancels
    std::optional<QImage> ClipboardPicture;
    QString ClipboardText;  // what a text-only clipboard holds
    bool ClipboardSetFails = false;
    // What the frame and the menu bar take of the main window; none unless a test says so.
    TwipsSize FrameAndMenuBar;
    // 1280 x 800 pixels without panels.
    TwipsRect Screen{0, 0, 19200, 12000};
    // The height that the text box needs for its text; nothing unless a test says so.
    int TextBoxNeeds = 0;
    // What the image window's caption needs; nothing unless a test says so.
    int ImageCaptionWidth = 0;
    // What a screen capture gives: a picture, or a failure in the user's words. Both windows
    // of the program are hidden at the capture, or it is recorded in CaptureSawWindows.
    std::optional<QImage> ScreenPicture;
    QString CaptureFailure = QStringLiteral("画面の取り込みが拒否されました。");
    // How work run away from the windows ends. It runs on the caller's thread, to its end, or
    // with its stop asked for from the start when the user cancels or the time runs out;
    // DuringWork runs meanwhile, as the windows' events would.
    WorkEnd WorkEndsAs = WorkEnd::Finished;
    std::function<void()> DuringWork;

    // Recorded for the tests.
    QString DialogTitle;
    std::vector<FileFilter> DialogFilters;
    std::size_t DialogInitialFilter = 0;
    int Captures = 0;
    struct Work {
        QString Text;
        std::chrono::milliseconds Limit;
    };
    std::vector<Work> WorksRun;
    bool CaptureSawWindows = false;
    std::vector<Message> Messages;
    std::vector<Line> Lines;
    std::vector<Line> StrongLines;
    struct Label {
        PictureBoxId Box;
        double Left, Top;
        QString Text;
        QRgb Colour;
    };
    std::vector<Label> Labels;
    bool Ended = false;
    // The shown windows, bottom first: a window shown or raised goes on top.
    std::vector<WindowId> Stacking;
    QString TextOrgString;
    TwipsSize TextBox;
    // The list of reads: where it shows (none while hidden), its rows and the selected one.
    std::optional<TwipsRect> ReadList;
    std::vector<ReadRow> ReadRows;
    std::optional<std::size_t> SelectedRow;
    // The page buttons: shown, and whether 前のページ and 次のページ can be pressed.
    struct PageButtonState {
        bool Shown = false;
        bool Previous = false;
        bool Next = false;
        friend bool operator==(const PageButtonState&, const PageButtonState&) = default;
    };
    PageButtonState PageButtons;

    void ShowWindow(WindowId window) override;
    void HideWindow(WindowId window) override { Of(window).Visible = false; }
    void RaiseWindow(WindowId window) override;
    QString Caption(WindowId window) const override { return windows_.at(window).Caption; }
    void SetCaption(WindowId window, const QString& caption) override {
        Of(window).Caption = caption;
    }
    TwipsRect Geometry(WindowId window) const override { return windows_.at(window).Rect; }
    void MoveWindow(WindowId window, int left, int top) override;
    void ResizeWindow(WindowId window, int width, int height) override;
    int CaptionWidth(WindowId window) const override {
        return window == WindowId::FormQRImage ? ImageCaptionWidth : 0;
    }
    TwipsSize ClientSize(WindowId window) const override;
    TwipsRect AvailableArea(WindowId) const override { return Screen; }
    void EndProgram() override;

    QString Text() const override { return TextOrgString; }
    void SetText(const QString& text) override { TextOrgString = text; }
    TwipsSize TextBoxSize() const override { return TextBox; }
    void ResizeTextBox(int width, int height) override { TextBox = {width, height}; }
    int TextHeight() const override { return TextBoxNeeds; }

    void PlaceReadList(std::optional<TwipsRect> place) override { ReadList = place; }
    void SetReadRows(const std::vector<ReadRow>& rows) override {
        ReadRows = rows;
        SelectedRow.reset();
    }
    void SelectReadRow(std::size_t row) override { SelectedRow = row; }
    void SetPageButtons(bool shown, bool previous, bool next) override {
        PageButtons = {shown, previous, next};
    }

    QImage LoadPicture(const QString& path, PictureFormats formats) override;
    bool HoldsDocument(const QString& path) const override { return HoldsDocumentFile(path); }
    std::unique_ptr<picture::PageDocument> LoadDocument(const QString& path) override;
    void SavePicture(const QImage& picture, const QString& path) override;
    void SetPicture(PictureBoxId box, const QImage& picture) override;
    QImage Picture(PictureBoxId box) const override;
    TwipsSize PictureBoxSize(PictureBoxId box) const override;
    void ShowPictureScaled(PictureBoxId box, int width, int height) override;
    void DrawLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                  QRgb colour) override;
    void DrawStrongLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                        QRgb colour) override {
        StrongLines.push_back({box, x1, y1, x2, y2, colour});
    }
    void DrawLabel(PictureBoxId box, double left, double top, const QString& text,
                   QRgb colour) override {
        Labels.push_back({box, left, top, text, colour});
    }

    bool ClipboardHasBitmap() const override { return ClipboardPicture.has_value(); }
    QImage ClipboardBitmap() const override;
    void SetClipboardBitmap(const QImage& picture) override;
    void SetClipboardText(const QString& text) override;

    std::optional<QString> OpenFileName(const QString& title,
                                        const std::vector<FileFilter>& filters,
                                        std::size_t initialFilter) override;
    WorkEnd RunAwayFromWindows(const QString& text, std::chrono::milliseconds limit,
                               std::function<void(std::stop_token)> work) override;
    void ShowMessageBox(const QString& text, const QString& title, MessageIcon icon) override {
        Messages.push_back({text, title, icon});
    }

    std::optional<QImage> CaptureScreen(QString& failure) override;
    // The part of ScreenPicture that the user drags round; none: the user cancels.
    std::optional<QRect> ScreenPart;
    std::optional<QImage> CaptureScreenPart(QString& failure) override {
        std::optional<QImage> screen = CaptureScreen(failure);
        if (!screen || !ScreenPart) return std::nullopt;
        return screen->copy(*ScreenPart);
    }

    bool FileExists(const QString& path) const override;
    void RemoveFile(const QString& path) override;

private:
    std::map<WindowId, Window> windows_;
    std::map<PictureBoxId, QImage> pictures_;
    std::map<PictureBoxId, TwipsSize> boxSizes_;
};

}  // namespace velmira::testing

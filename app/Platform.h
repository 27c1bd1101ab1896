#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

#include "app/Twips.h"
#include "decoder/MessageBoxPort.h"
#include "picture/PageDocument.h"

namespace velmira::app {

enum class WindowId { FormMain, FormQRImage };
enum class PictureBoxId { FormMainPicture1, FormQRImagePicture1 };
enum class MessageIcon { Warning, Information };

// What loading a picture file accepts.
enum class PictureFormats {
    BmpJpegGif,   // the designed formats, enough for the bitmap the commands write themselves
    AnyReadable,  // whatever the toolkit reads, for a file opened or dropped on the window
};

// One entry of the open-file dialog's filter: what the user sees and the name patterns,
// separated by ';' ("*.jpg;*.jpeg").
struct FileFilter {
    QString Label;
    QString Patterns;

    friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

// One row of the list of reads 読み取り結果: a symbol as the picture numbers it.
struct ReadRow {
    int Number = 0;  // from 1, as on the picture's outline
    int Page = 0;    // a document's page, from 1; 0 for a picture
    QString State;   // 正常, 訂正済み (n) or 注意
    QString Kind;    // what its text is for
    QString Text;    // on one line

    friend bool operator==(const ReadRow&, const ReadRow&) = default;
};

// How work run away from the window thread ended, as the window thread saw it.
enum class WorkEnd {
    Finished,   // the work returned
    Cancelled,  // the user cancelled it, or the program is ending
    TimedOut,   // its time limit passed first
};

// A service of the platform that could not do its work (the clipboard, a file), apart from
// the pictures, which raise picture::PictureError.
class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Everything the windows take from the desktop: windows, the text box, pictures, the
// clipboard's bitmap, the open-file dialog, message boxes and files. FormMain and FormQRImage
// call only this, so their logic runs against a fake in the tests. Every operation that
// cannot do its work throws (picture::PictureError for pictures, PlatformError otherwise).
class Platform : public decoder::MessageBoxPort {
public:
    // Windows. Hidden windows keep their contents.
    virtual void ShowWindow(WindowId window) = 0;
    virtual void HideWindow(WindowId window) = 0;
    // Brings a shown window in front of the program's other windows, and the keyboard to it.
    virtual void RaiseWindow(WindowId window) = 0;
    virtual QString Caption(WindowId window) const = 0;
    virtual void SetCaption(WindowId window, const QString& caption) = 0;
    virtual TwipsRect Geometry(WindowId window) const = 0;
    virtual void MoveWindow(WindowId window, int left, int top) = 0;
    virtual void ResizeWindow(WindowId window, int width, int height) = 0;
    // The width, frame included, that the window needs for its title bar to show its caption
    // whole, beside the icon and buttons that the window system puts there.
    virtual int CaptionWidth(WindowId window) const = 0;
    // The area that the window's controls are placed in: inside the frame, below the menu bar.
    virtual TwipsSize ClientSize(WindowId window) const = 0;
    // The part of the window's screen that windows may take, without panels and docks.
    virtual TwipsRect AvailableArea(WindowId window) const = 0;
    // Closes every window; no event is handled after the running command returns.
    virtual void EndProgram() = 0;

    // The text box TextOrgString; line breaks are CR LF both ways.
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual TwipsSize TextBoxSize() const = 0;
    virtual void ResizeTextBox(int width, int height) = 0;
    // The height, frame included, that the text box needs to show its whole text at its
    // present width without scrolling.
    virtual int TextHeight() const = 0;

    // The list of reads with its コピー and すべてコピー buttons, placed in the main window at
    // `place` (twips of its client area), or hidden when there is none; hidden at start.
    virtual void PlaceReadList(std::optional<TwipsRect> place) = 0;
    // Replaces the rows; none is selected.
    virtual void SetReadRows(const std::vector<ReadRow>& rows) = 0;
    virtual void SelectReadRow(std::size_t row) = 0;
    // The 前のページ and 次のページ buttons beside them, shown for a document of several pages
    // that hold symbols, each usable where there is a page that way.
    virtual void SetPageButtons(bool shown, bool previous, bool next) = 0;

    // Pictures. A picture box sizes itself to the picture it holds; lines are drawn over the
    // shown picture only, so Picture() gives back the picture as it was set.
    virtual QImage LoadPicture(const QString& path, PictureFormats formats) = 0;
    // Whether the file holds a PDF or SVG document, told by its first bytes.
    virtual bool HoldsDocument(const QString& path) const = 0;
    // The PDF or SVG document in the file, told by its content; none when the file holds
    // neither. Throws picture::PictureError for a document that cannot be opened. Safe on any
    // thread, so that a document is opened where it is read.
    virtual std::unique_ptr<picture::PageDocument> LoadDocument(const QString& path) = 0;
    // Writes the 24-bit BMP file that the decoder reads.
    virtual void SavePicture(const QImage& picture, const QString& path) = 0;
    virtual void SetPicture(PictureBoxId box, const QImage& picture) = 0;
    virtual QImage Picture(PictureBoxId box) const = 0;
    virtual TwipsSize PictureBoxSize(PictureBoxId box) const = 0;
    // Shows the box's picture smoothly scaled to width x height twips, the box sized to it;
    // Picture() still gives the picture as set, and lines are drawn on the picture as shown.
    virtual void ShowPictureScaled(PictureBoxId box, int width, int height) = 0;
    virtual void DrawLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                          QRgb colour) = 0;
    // The same line three pixels wide, for the outline that stands out.
    virtual void DrawStrongLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                                QRgb colour) = 0;
    // `text` in bold white on a box filled with `colour`, its top left at (left, top) twips
    // of the shown picture; as many pixels tall however the picture is scaled.
    virtual void DrawLabel(PictureBoxId box, double left, double top, const QString& text,
                           QRgb colour) = 0;

    // The system clipboard in its bitmap format; setting replaces all of its contents.
    virtual bool ClipboardHasBitmap() const = 0;
    virtual QImage ClipboardBitmap() const = 0;
    virtual void SetClipboardBitmap(const QImage& picture) = 0;
    // Replaces the clipboard's contents with plain text.
    virtual void SetClipboardText(const QString& text) = 0;

    // Every screen in one picture, taken once none of the program's windows is on the screen;
    // none, with `failure` set to the warning box's text, when the screen cannot be taken.
    virtual std::optional<QImage> CaptureScreen(QString& failure) = 0;
    // The part of the screens that the user chooses, taken as CaptureScreen takes them: none
    // with `failure` set when the screen cannot be taken, none with `failure` empty when the
    // user cancelled.
    virtual std::optional<QImage> CaptureScreenPart(QString& failure) = 0;

    // The chosen path, or none when the user cancelled. The dialog lists the filters in
    // their order and starts on the one at `initialFilter`.
    virtual std::optional<QString> OpenFileName(const QString& title,
                                                const std::vector<FileFilter>& filters,
                                                std::size_t initialFilter) = 0;
    // Runs `work` on a thread of its own while a box shows `text` with a キャンセル button. The
    // windows are drawn, moved and resized meanwhile, and their commands run (FormMain refuses
    // those that would read). Returns when the work has returned, rethrowing what it threw;
    // or as soon as the user cancels, `limit` passes or the program ends, with the work asked
    // to stop through its token: it may then run on for a while, and so must own all it uses.
    virtual WorkEnd RunAwayFromWindows(const QString& text, std::chrono::milliseconds limit,
                                       std::function<void(std::stop_token)> work) = 0;
    // Modal, with a single OK button; returns when the user has dismissed it.
    virtual void ShowMessageBox(const QString& text, const QString& title, MessageIcon icon) = 0;

    virtual bool FileExists(const QString& path) const = 0;
    virtual void RemoveFile(const QString& path) = 0;

    // The decoder's size rejections are warning boxes like any other.
    void ShowWarning(const std::string& text, const std::string& title) final {
        ShowMessageBox(QString::fromStdString(text), QString::fromStdString(title),
                       MessageIcon::Warning);
    }
};

}  // namespace velmira::app

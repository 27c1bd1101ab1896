#include "app/QtPlatform.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QWindow>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <variant>

#include "app/FileDialogFilter.h"
#include "app/FormDesign.h"
#include "app/PictureFiles.h"
#include "app/ScreenCapture.h"
#include "picture/QtPicture.h"

namespace velmira::app {

namespace {

TwipsSize ToTwips(const QSize& pixels) {
    return {PixelsToTwips(pixels.width()), PixelsToTwips(pixels.height())};
}

using namespace std::chrono_literals;

// Long enough for a window manager on a slow machine to take a hidden window off the screen.
constexpr auto kHidePatience = 2s;
// A desktop portal may ask the user first, or write a large picture.
constexpr auto kPortalPatience = 30s;
// The portal's own selection waits on the user.
constexpr auto kPortalChoosingPatience = 300s;
// The outline of the symbol whose row is selected.
constexpr int kStrongLinePixels = 3;

// Wayland lets no client read the screen: its desktop portal takes the screenshot. Under X11,
// VELMIRA_SCREENSHOT_PORTAL=1 asks the portal too; the desktop tests reach a fake portal on
// their own session bus through it.
bool UsesScreenshotPortal() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) ||
           qEnvironmentVariable("VELMIRA_SCREENSHOT_PORTAL") == QStringLiteral("1");
}

const QString kWorkingTitle = QStringLiteral("読み取り中");
// Work done sooner shows no box at all, rather than a flash of one.
constexpr auto kShowWorkingAfter = std::chrono::milliseconds(300);
const QString kCancelCaption = QStringLiteral("キャンセル");

// What the window thread and one worker share. The worker tells the window thread's loop that
// it has ended only while that loop still waits, under the lock, so no word of it reaches a
// loop that has gone.
struct WorkHandOver {
    std::mutex Lock;
    QEventLoop* Waiting = nullptr;
    bool Ended = false;
    std::exception_ptr Failure;
};

// Long enough for a window manager on a slow machine to frame a new window.
constexpr int kShowWaitMilliseconds = 3000;
constexpr int kShowPollMilliseconds = 10;
// A title bar: its icon and two buttons beside the caption, and pixels of padding.
constexpr int kTitleBarItems = 3;
constexpr int kTitleBarPadding = 6;

}  // namespace

// The worker threads not yet ended, for the end of the program.
struct QtPlatform::RunningWork {
    std::mutex Lock;
    std::condition_variable Changed;
    int Threads = 0;
};

QtPlatform::QtPlatform()
    : main_(std::make_unique<MainWindow>()),
      running_(std::make_shared<RunningWork>()),
      qrImage_(new QRImageWindow(main_.get())) {}

QtPlatform::~QtPlatform() = default;

void QtPlatform::Attach(FormMain& formMain, FormQRImage& qrImage) {
    main_->Attach(&formMain);
    qrImage_->Attach(&qrImage);
}

void QtPlatform::ShowMainWindowFramed() {
    main_->show();
    QWindow* handle = main_->windowHandle();
    if (handle != nullptr && !handle->isExposed()) {
        // A window manager that frames the window reparents it before it shows it.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (handle->isExposed()) loop.quit();
        });
        poll.start(kShowPollMilliseconds);
        QTimer::singleShot(kShowWaitMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ResizeWindow(WindowId::FormMain, design::kMainWindow.Width, design::kMainWindow.Height);
}

QWidget& QtPlatform::Window(WindowId window) const {
    if (window == WindowId::FormMain) return *main_;
    return *qrImage_;
}

PictureBox& QtPlatform::Box(PictureBoxId box) const {
    if (box == PictureBoxId::FormMainPicture1) return main_->Picture1();
    return qrImage_->Picture1();
}

void QtPlatform::ShowWindow(WindowId window) {
    if (window == WindowId::FormQRImage) {
        qrImage_->ShowNow();
    } else {
        main_->show();
    }
}

void QtPlatform::HideWindow(WindowId window) {
    if (window == WindowId::FormQRImage) {
        qrImage_->HideAfterCommand();
    } else {
        main_->hide();
    }
}

// Window managers refuse a client's own raise more often than an activation (openbox
// ignores it), so the window is activated too: it takes the keyboard.
void QtPlatform::RaiseWindow(WindowId window) {
    QWidget& widget = Window(window);
    widget.raise();
    widget.activateWindow();
}

QString QtPlatform::Caption(WindowId window) const {
    return Window(window).windowTitle();
}

void QtPlatform::SetCaption(WindowId window, const QString& caption) {
    Window(window).setWindowTitle(caption);
}

// With the frame, as far as the window system has told it; a window that has never been
// shown has none yet.
TwipsRect QtPlatform::Geometry(WindowId window) const {
    return TwipsRectOf(Window(window).frameGeometry());
}

void QtPlatform::MoveWindow(WindowId window, int left, int top) {
    const QPoint topLeft(TwipsToWholePixels(left), TwipsToWholePixels(top));
    if (window == WindowId::FormQRImage) {
        qrImage_->PlaceFrameAt(topLeft, PixelRect(AvailableArea(window)));
    } else {
        main_->move(topLeft);
    }
}

void QtPlatform::ResizeWindow(WindowId window, int width, int height) {
    const QSize size(TwipsToWholePixels(width), TwipsToWholePixels(height));
    if (window == WindowId::FormQRImage) {
        qrImage_->SizeFrameTo(size, PixelRect(AvailableArea(window)));
    } else {
        main_->resize(size - (main_->frameGeometry().size() - main_->size()));
    }
}

// The window system draws the title; Qt knows only the font that the program itself uses,
// which stands in for it. Round the caption go the window's icon and the title bar's buttons
// (openbox draws a close button whatever a window asks), each about as wide as the bar is
// high, and the bar's padding.
int QtPlatform::CaptionWidth(WindowId window) const {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int bar = metrics.height() + kTitleBarPadding;
    return PixelsToTwips(metrics.horizontalAdvance(Window(window).windowTitle()) +
                         kTitleBarItems * bar + 2 * kTitleBarPadding);
}

TwipsSize QtPlatform::ClientSize(WindowId window) const {
    if (window == WindowId::FormQRImage) return ToTwips(qrImage_->size());
    // A hidden window lays out its menu bar and controls only when asked to.
    if (!main_->isVisible()) {
        main_->layout()->invalidate();
        main_->layout()->activate();
    }
    return ToTwips(main_->centralWidget()->size());
}

TwipsRect QtPlatform::AvailableArea(WindowId window) const {
    const QScreen* screen = Window(window).screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return TwipsRectOf(screen->availableGeometry());
}

void QtPlatform::EndProgram() {
    main_->MarkEnding();
    qrImage_->AllowClose();
    qrImage_->close();
    main_->close();
    QCoreApplication::quit();
}

// The text box keeps Qt's line feeds; its callers speak CR LF.
QString QtPlatform::Text() const {
    QString text = main_->TextOrgString().toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void QtPlatform::SetText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    main_->TextOrgString().setPlainText(plain);
}

TwipsSize QtPlatform::TextBoxSize() const {
    return ToTwips(main_->TextOrgString().size());
}

void QtPlatform::ResizeTextBox(int width, int height) {
    main_->TextOrgString().resize(TwipsToWholePixels(width), TwipsToWholePixels(height));
}

// Each block of the text is laid out at the box's width; the last block's height holds the
// document's margin below. The box scrolls unless its viewport has a pixel more than the text
// and its margins, and the frame and the viewport's margins go round it all.
int QtPlatform::TextHeight() const {
    const QPlainTextEdit& box = main_->TextOrgString();
    const QTextDocument& document = *box.document();
    const QAbstractTextDocumentLayout& layout = *document.documentLayout();
    qreal height = document.documentMargin();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        height += layout.blockBoundingRect(block).height();
    const int chrome = box.height() - box.viewport()->height();
    return PixelsToTwips(static_cast<int>(std::ceil(height)) + 1 + chrome);
}

QImage QtPlatform::LoadPicture(const QString& path, PictureFormats formats) {
    return LoadPictureFile(path, formats);
}

bool QtPlatform::HoldsDocument(const QString& path) const {
    return HoldsDocumentFile(path);
}

std::unique_ptr<picture::PageDocument> QtPlatform::LoadDocument(const QString& path) {
    return LoadDocumentFile(path);
}

void QtPlatform::SavePicture(const QImage& picture, const QString& path) {
    picture::SaveBmp24(picture, path);
}

void QtPlatform::SetPicture(PictureBoxId box, const QImage& picture) {
    Box(box).SetPicture(picture);
}

QImage QtPlatform::Picture(PictureBoxId box) const {
    return Box(box).Picture();
}

TwipsSize QtPlatform::PictureBoxSize(PictureBoxId box) const {
    return ToTwips(Box(box).size());
}

void QtPlatform::ShowPictureScaled(PictureBoxId box, int width, int height) {
    Box(box).ShowScaled(QSize(TwipsToWholePixels(width), TwipsToWholePixels(height)));
}

void QtPlatform::DrawLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                          QRgb colour) {
    Box(box).DrawLine(
        QLineF(TwipsToPixels(x1), TwipsToPixels(y1), TwipsToPixels(x2), TwipsToPixels(y2)),
        QColor(qRed(colour), qGreen(colour), qBlue(colour)));
}

void QtPlatform::DrawStrongLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                                QRgb colour) {
    Box(box).DrawLine(
        QLineF(TwipsToPixels(x1), TwipsToPixels(y1), TwipsToPixels(x2), TwipsToPixels(y2)),
        QColor(qRed(colour), qGreen(colour), qBlue(colour)), kStrongLinePixels);
}

void QtPlatform::DrawLabel(PictureBoxId box, double left, double top, const QString& text,
                           QRgb colour) {
    Box(box).DrawLabel(QPointF(TwipsToPixels(left), TwipsToPixels(top)), text,
                       QColor(qRed(colour), qGreen(colour), qBlue(colour)));
}

bool QtPlatform::ClipboardHasBitmap() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasImage();
}

QImage QtPlatform::ClipboardBitmap() const {
    const QImage picture = QGuiApplication::clipboard()->image();
    if (picture.isNull()) throw PlatformError("the clipboard holds no bitmap that can be read");
    return picture;
}

void QtPlatform::SetClipboardBitmap(const QImage& picture) {
    QGuiApplication::clipboard()->setImage(picture);
}

void QtPlatform::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtPlatform::PlaceReadList(std::optional<TwipsRect> place) {
    if (!place) {
        main_->ReadList().hide();
        return;
    }
    main_->ReadList().setGeometry(PixelRect(*place));
    main_->ReadList().show();
}

void QtPlatform::SetReadRows(const std::vector<ReadRow>& rows) {
    main_->SetReadRows(rows);
}

void QtPlatform::SelectReadRow(std::size_t row) {
    main_->SelectReadRow(row);
}

void QtPlatform::SetPageButtons(bool shown, bool previous, bool next) {
    main_->SetPageButtons(shown, previous, next);
}

// The caller has hidden the windows; until the window system has taken them off the screen,
// the image window's own symbol would be read.
std::optional<QImage> QtPlatform::CaptureScreen(QString& failure) {
    CaptureResult result = CaptureFailure::WindowsStillShown;
    if (WaitUntilNoWindowExposed(kHidePatience)) {
        result = UsesScreenshotPortal()
                     ? PortalScreenshot(QDBusConnection::sessionBus(), kPortalPatience)
                     : GrabEveryScreen();
    }
    if (const auto* picture = std::get_if<QImage>(&result)) return *picture;
    failure = CaptureFailureText(std::get<CaptureFailure>(result));
    return std::nullopt;
}

std::optional<QImage> QtPlatform::CaptureScreenPart(QString& failure) {
    CaptureResult result = CaptureFailure::WindowsStillShown;
    if (WaitUntilNoWindowExposed(kHidePatience)) {
        // The portal's own selection; the user takes as long as the portal lets them.
        if (UsesScreenshotPortal()) {
            result = PortalScreenshot(QDBusConnection::sessionBus(), kPortalChoosingPatience, true);
        } else {
            result = GrabEveryScreen();
            if (const auto* picture = std::get_if<QImage>(&result)) {
                const std::optional<QRect> part = ChooseScreenPart(*picture);
                if (!part || part->isEmpty()) return std::nullopt;
                return picture->copy(*part);
            }
        }
    }
    if (const auto* picture = std::get_if<QImage>(&result)) return *picture;
    // The user cancelled the portal's selection.
    if (std::get<CaptureFailure>(result) == CaptureFailure::Refused) return std::nullopt;
    failure = CaptureFailureText(std::get<CaptureFailure>(result));
    return std::nullopt;
}

std::optional<QString> QtPlatform::OpenFileName(const QString& title,
                                                const std::vector<FileFilter>& filters,
                                                std::size_t initialFilter) {
    const QStringList names = QtNameFilters(filters);
    QString selected = initialFilter < static_cast<std::size_t>(names.size())
                           ? names[static_cast<qsizetype>(initialFilter)]
                           : QString();
    const QString path =
        QFileDialog::getOpenFileName(main_.get(), title, QString(), names.join(u";;"), &selected,
                                     QFileDialog::HideNameFilterDetails);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

WorkEnd QtPlatform::RunAwayFromWindows(const QString& text, std::chrono::milliseconds limit,
                                       std::function<void(std::stop_token)> work) {
    auto handOver = std::make_shared<WorkHandOver>();
    std::stop_source stop;
    QEventLoop loop;
    std::optional<WorkEnd> end;
    const auto endAs = [&](WorkEnd how) {
        if (!end) end = how;
        loop.quit();
    };

    QProgressDialog progress(text, kCancelCaption, 0, 0, main_.get());
    progress.setWindowTitle(kWorkingTitle);
    progress.setWindowModality(Qt::NonModal);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QObject::connect(&progress, &QProgressDialog::canceled, &loop,
                     [&] { endAs(WorkEnd::Cancelled); });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] { endAs(WorkEnd::TimedOut); });

    handOver->Waiting = &loop;
    {
        std::lock_guard lock(running_->Lock);
        ++running_->Threads;
    }
    std::thread worker;
    try {
        worker = std::thread([handOver, running = running_, token = stop.get_token(),
                              work = std::move(work)]() mutable {
            std::exception_ptr failure;
            try {
                work(token);
            } catch (...) {
                failure = std::current_exception();
            }
            work = nullptr;  // what the work owns goes on this thread, before the word goes out
            {
                std::lock_guard lock(handOver->Lock);
                handOver->Ended = true;
                handOver->Failure = failure;
                if (handOver->Waiting != nullptr) {
                    QMetaObject::invokeMethod(handOver->Waiting, "quit", Qt::QueuedConnection);
                }
            }
            handOver.reset();
            std::lock_guard lock(running->Lock);
            --running->Threads;
            running->Changed.notify_all();
        });
    } catch (...) {  // no thread to be had
        std::lock_guard lock(running_->Lock);
        --running_->Threads;
        throw;
    }

    QTimer::singleShot(kShowWorkingAfter, &progress, &QWidget::show);
    deadline.start(limit);
    // Left at once when the program ends: QCoreApplication::exit ends every loop.
    loop.exec();
    bool ended = false;
    {
        std::lock_guard lock(handOver->Lock);
        handOver->Waiting = nullptr;
        ended = handOver->Ended;
    }
    if (ended && !end) {
        worker.join();
        if (handOver->Failure) std::rethrow_exception(handOver->Failure);
        return WorkEnd::Finished;
    }
    stop.request_stop();
    if (ended) {
        worker.join();
    } else {
        worker.detach();  // counted in running_ until it has ended
    }
    return end.value_or(WorkEnd::Cancelled);
}

bool QtPlatform::WorkEnded(std::chrono::milliseconds patience) const {
    std::unique_lock lock(running_->Lock);
    return running_->Changed.wait_for(lock, patience, [&] { return running_->Threads == 0; });
}

void QtPlatform::ShowMessageBox(const QString& text, const QString& title, MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::Information,
                    title, text, QMessageBox::Ok, main_.get());
    box.exec();
}

bool QtPlatform::FileExists(const QString& path) const {
    return QFileInfo::exists(path);
}

void QtPlatform::RemoveFile(const QString& path) {
    QFile file(path);
    if (!file.remove()) {
        throw PlatformError("cannot delete " + path.toStdString() + ": " +
                            file.errorString().toStdString());
    }
}

}  // namespace velmira::app

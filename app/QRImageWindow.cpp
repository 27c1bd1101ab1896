#include "app/QRImageWindow.h"

#include <QCloseEvent>
#include <QTimer>
#include <utility>

#include "app/FormDesign.h"
#include "app/TaskBarHint.h"
#include "app/Twips.h"
#include "app/WindowPlacement.h"

namespace velmira::app {

// A tool window, with only a title bar: neither system menu nor close button, and out of the
// task bar. It is neither Qt's Qt::Tool nor a utility window, which X11 window managers keep
// above the main window for good (a large picture would bury the decoded text); an ordinary
// window lets the main window come to the front when activated.
QRImageWindow::QRImageWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      picture1_(new PictureBox(this)) {
    setWindowTitle(design::kQRImageCaption.toString());
    picture1_->setAccessibleName(design::kQRImageCaption.toString());
    // Showing a new picture leaves the keyboard with the main window and its shortcuts.
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(PixelRect(design::kQRImageWindow).size());
    frame_ = QRect(pos(), size());
    picture1_->setGeometry(PixelRect(design::kQRImagePicture1));

    connect(picture1_, &PictureBox::MousePressed, this, &QRImageWindow::Picture1_MouseDown);
    connect(picture1_, &PictureBox::MouseMoved, this, &QRImageWindow::Picture1_MouseMove);
    connect(picture1_, &PictureBox::MouseReleased, this, &QRImageWindow::Picture1_MouseUp);
    connect(picture1_, &PictureBox::MouseDoubleClicked, this, [this](QPointF position) {
        if (form_) {
            form_->Picture1_DblClick(PixelsToTwips(position.x()), PixelsToTwips(position.y()));
        }
    });
}

namespace {

QMargins FrameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

}  // namespace

bool QRImageWindow::FrameKnown() const {
    return frameGeometry() != geometry();
}

// Until the window manager has framed a newly shown window, Qt knows nothing of its frame
// and would take a frame's place and size for the client area's. The frame round the main
// window, drawn by the same window manager, stands in for it until then, and the place and
// size are asked again once the frame is known.
QMargins QRImageWindow::ExpectedFrame() const {
    if (FrameKnown() || parentWidget() == nullptr) return FrameOf(*this);
    return FrameOf(*parentWidget()->window());
}

void QRImageWindow::PlaceFrameAt(QPoint topLeft, const QRect& available) {
    frame_.moveTopLeft(topLeft);
    available_ = available;
    FitFrame();
}

void QRImageWindow::SizeFrameTo(QSize size, const QRect& available) {
    frame_.setSize(size);
    available_ = available;
    FitFrame();
}

// The frame, with its own extents once the window manager has told them, lies wholly on the
// area; the place asked for is kept, so that a fit with the frame's real extents starts from it.
void QRImageWindow::FitFrame() {
    const bool known = FrameKnown();
    const QMargins margins = ExpectedFrame();
    const FrameExtents extents{PixelsToTwips(margins.left()), PixelsToTwips(margins.right()),
                               PixelsToTwips(margins.top()), PixelsToTwips(margins.bottom())};
    const QRect client =
        PixelRect(ClientAreaOnArea(TwipsRectOf(frame_), extents, TwipsRectOf(available_)));
    if (size() != client.size()) resize(client.size());
    // move() places the frame where Qt knows of one; where it knows none, a shown window's
    // client area, and a hidden window's frame once the window manager shows it.
    const QPoint place = isVisible() && !known
                             ? client.topLeft()
                             : client.topLeft() - QPoint(margins.left(), margins.top());
    if (pos() != place) move(place);
    refitOnceFramed_ = !known;
}

void QRImageWindow::AskAgainOnceFramed() {
    if (refitOnceFramed_ && FrameKnown()) FitFrame();
}

void QRImageWindow::ShowNow() {
    hidePending_ = false;
    show();
}

void QRImageWindow::HideAfterCommand() {
    hidePending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (std::exchange(hidePending_, false)) hide();
    });
}

void QRImageWindow::showEvent(QShowEvent* event) {
    KeepOutOfTaskBar(*this);
    QWidget::showEvent(event);
}

void QRImageWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    AskAgainOnceFramed();
}

void QRImageWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AskAgainOnceFramed();
}

void QRImageWindow::closeEvent(QCloseEvent* event) {
    if (closeAllowed_) {
        event->accept();
    } else {
        event->ignore();
    }
}

void QRImageWindow::Picture1_MouseDown(QPointF position) {
    if (form_) form_->Picture1_MouseDown(PixelsToTwips(position.x()), PixelsToTwips(position.y()));
}

void QRImageWindow::Picture1_MouseMove(QPointF position) {
    if (form_) form_->Picture1_MouseMove(PixelsToTwips(position.x()), PixelsToTwips(position.y()));
}

void QRImageWindow::Picture1_MouseUp() {
    if (form_) form_->Picture1_MouseUp();
}

}  // namespace velmira::app

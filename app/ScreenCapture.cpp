#include "app/ScreenCapture.h"

#include <QColor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRandomGenerator>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <optional>

#include "app/PictureFiles.h"
#include "picture/PictureError.h"

namespace velmira::app {

namespace {

using namespace std::chrono_literals;

const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString kRequestPathPrefix = QStringLiteral("/org/freedesktop/portal/desktop/request/");
// Response's code for a request that was carried out; 1 is cancelled, 2 ended otherwise.
constexpr uint kPortalSuccess = 0;

constexpr auto kPoll = 10ms;
// Without a compositor, the windows that ours covered draw themselves again on an expose
// event, and the window manager takes down the frame, after ours is gone.
constexpr auto kRepaintMoment = 200ms;

// Runs the event loop until `done` holds or the time runs out; tells whether it held.
bool RunEventsUntil(const std::function<bool()>& done, QDeadlineTimer deadline) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired()) loop.quit();
    });
    poll.start(kPoll);
    loop.exec();
    return done();
}

bool AnyWindowExposed() {
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isExposed()) return true;
    }
    return false;
}

// The portal names the request object after the caller's connection and the token it chose
// (":1.42" and "t" make .../request/1_42/t).
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService();
    if (sender.startsWith(u':')) sender.remove(0, 1);
    sender.replace(u'.', u'_');
    return kRequestPathPrefix + sender + u'/' + token;
}

// Only a picture on this machine, named by a file URI, is read: the portal writes one there.
CaptureResult LoadPortalPicture(const QString& uri) {
    const QUrl url(uri, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("file") || !url.host().isEmpty()) {
        return CaptureFailure::PictureUnreadable;
    }
    const QString path = url.toLocalFile();
    const QFileInfo file(path);
    if (file.isSymLink() || !file.isFile()) return CaptureFailure::PictureUnreadable;
    try {
        return LoadPictureFile(path, PictureFormats::AnyReadable);
    } catch (const picture::PictureError&) {
        return CaptureFailure::PictureUnreadable;
    }
}

// Receives the Request's Response signal.
class PortalResponse : public QObject {
    Q_OBJECT
public:
    std::optional<uint> Code;
    QVariantMap Results;

public slots:
    void Receive(uint code, const QVariantMap& results) {
        if (Code) return;
        Code = code;
        Results = results;
    }
};

}  // namespace

QString CaptureFailureText(CaptureFailure failure) {
    const QString cannot = QStringLiteral("画面を取り込めませんでした。");
    switch (failure) {
        case CaptureFailure::WindowsStillShown:
            return cannot + QStringLiteral("ウィンドウを画面から隠せませんでした。");
        case CaptureFailure::NothingGrabbed:
            return cannot + QStringLiteral("画面の画像を得られませんでした。");
        case CaptureFailure::PortalUnavailable:
            return cannot + QStringLiteral(
                                "デスクトップのスクリーンショット機能（xdg-desktop-portal）が"
                                "応答しません。");
        case CaptureFailure::Refused:
            return cannot + QStringLiteral("取り込みが取り消されたか、許可されませんでした。");
        case CaptureFailure::NoAnswer:
            return cannot + QStringLiteral("デスクトップが時間内に応答しませんでした。");
        case CaptureFailure::PictureUnreadable:
            return cannot + QStringLiteral("取り込んだ画像を読み込めませんでした。");
    }
    return cannot;
}

QImage ComposeScreens(const std::vector<ScreenGrab>& grabs) {
    QRect desktop;
    for (const ScreenGrab& grab : grabs)
        desktop |= grab.Place;
    QImage composed(desktop.size(), QImage::Format_RGB32);
    if (composed.isNull()) return composed;
    composed.fill(Qt::white);
    QPainter painter(&composed);
    for (const ScreenGrab& grab : grabs) {
        // Drawn pixel for pixel, whatever scale the screen shows at.
        QImage picture = grab.Picture;
        picture.setDevicePixelRatio(1);
        painter.drawImage(grab.Place.topLeft() - desktop.topLeft(), picture);
    }
    return composed;
}

bool WaitUntilNoWindowExposed(std::chrono::milliseconds patience) {
    if (!RunEventsUntil([] { return !AnyWindowExposed(); }, QDeadlineTimer(patience))) {
        return false;
    }
    RunEventsUntil([] { return false; }, QDeadlineTimer(kRepaintMoment));
    return !AnyWindowExposed();
}

CaptureResult GrabEveryScreen() {
    std::vector<ScreenGrab> grabs;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QPixmap shot = screen->grabWindow(0);
        if (shot.isNull()) return CaptureFailure::NothingGrabbed;
        const QPointF origin = QPointF(screen->geometry().topLeft()) * screen->devicePixelRatio();
        grabs.push_back({QRect(origin.toPoint(), shot.size()), shot.toImage()});
    }
    if (grabs.empty()) return CaptureFailure::NothingGrabbed;
    QImage composed = ComposeScreens(grabs);
    if (composed.isNull()) return CaptureFailure::NothingGrabbed;
    return composed;
}

CaptureResult PortalScreenshot(QDBusConnection bus, std::chrono::milliseconds patience,
                               bool interactive) {
    if (!bus.isConnected()) return CaptureFailure::PortalUnavailable;
    const QDeadlineTimer deadline(patience);
    const QString token = QStringLiteral("velmira%1").arg(QRandomGenerator::global()->generate());
    PortalResponse response;
    const auto listen = [&](const QString& path) {
        bus.connect(kPortalService, path, kRequestInterface, QStringLiteral("Response"), &response,
                    SLOT(Receive(uint, QVariantMap)));
    };
    // Listening before asking: a portal that answers at once is not missed.
    const QString expectedPath = RequestPath(bus, token);
    listen(expectedPath);

    QDBusMessage call = QDBusMessage::createMethodCall(
        kPortalService, kPortalPath, kScreenshotInterface, QStringLiteral("Screenshot"));
    const QVariantMap options = {{QStringLiteral("handle_token"), token},
                                 {QStringLiteral("interactive"), interactive}};
    call << QString() << options;
    const auto callPatience = static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1));
    QDBusPendingCallWatcher pending(bus.asyncCall(call, callPatience));
    RunEventsUntil([&] { return pending.isFinished(); }, deadline);
    if (!pending.isFinished()) return CaptureFailure::PortalUnavailable;
    const QDBusPendingReply<QDBusObjectPath> reply = pending;
    if (reply.isError()) return CaptureFailure::PortalUnavailable;

    // A portal older than the handle token chooses the path itself.
    const QString requestPath = reply.value().path();
    if (requestPath != expectedPath) listen(requestPath);
    if (!RunEventsUntil([&] { return response.Code.has_value(); }, deadline)) {
        bus.call(QDBusMessage::createMethodCall(kPortalService, requestPath, kRequestInterface,
                                                QStringLiteral("Close")),
                 QDBus::NoBlock);
        return CaptureFailure::NoAnswer;
    }
    if (*response.Code != kPortalSuccess) return CaptureFailure::Refused;
    return LoadPortalPicture(response.Results.value(QStringLiteral("uri")).toString());
}

namespace {

const QString kChooserTitle = QStringLiteral("読み取る範囲を選択");

// The capture over the desktop, darkened but for the rectangle being dragged.
class PartChooser final : public QWidget {
public:
    explicit PartChooser(const QImage& capture) : capture_(capture) {
        setWindowTitle(kChooserTitle);
        setAccessibleName(kChooserTitle);
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setCursor(Qt::CrossCursor);
        setGeometry(QGuiApplication::primaryScreen()->virtualGeometry());
    }

    std::optional<QRect> Chosen() const { return chosen_; }
    bool Done() const { return done_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(rect(), capture_);
        QRegion dim(rect());
        const QRect dragged = Dragged();
        if (dragging_) dim -= dragged;
        for (const QRect& part : dim)
            painter.fillRect(part, QColor(0, 0, 0, 96));
        if (dragging_) {
            painter.setPen(QPen(QColor(0x20, 0x80, 0xe0), 2));
            painter.drawRect(dragged);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        from_ = to_ = event->position().toPoint();
        dragging_ = true;
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        to_ = event->position().toPoint();
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!dragging_) return;
        to_ = event->position().toPoint();
        dragging_ = false;
        const QRect dragged = Dragged();
        // A click without a drag chooses nothing: the user may drag again.
        if (dragged.width() < 4 || dragged.height() < 4) {
            update();
            return;
        }
        const double sx = static_cast<double>(capture_.width()) / std::max(1, width());
        const double sy = static_cast<double>(capture_.height()) / std::max(1, height());
        chosen_ = QRectF(dragged.left() * sx, dragged.top() * sy, dragged.width() * sx,
                         dragged.height() * sy)
                      .toAlignedRect()
                      .intersected(capture_.rect());
        Finish();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            chosen_.reset();
            Finish();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        done_ = true;
        QWidget::closeEvent(event);
    }

private:
    QRect Dragged() const { return QRect(from_, to_).normalized(); }
    void Finish() {
        done_ = true;
        releaseKeyboard();
        hide();
    }

    const QImage& capture_;
    QPoint from_, to_;
    bool dragging_ = false;
    bool done_ = false;
    std::optional<QRect> chosen_;
};

}  // namespace

std::optional<QRect> ChooseScreenPart(const QImage& capture) {
    PartChooser chooser(capture);
    chooser.show();
    chooser.raise();
    chooser.activateWindow();
    chooser.grabKeyboard();
    QEventLoop loop;
    while (!chooser.Done() && chooser.isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    chooser.hide();
    return chooser.Chosen();
}

}  // namespace velmira::app

#include "ScreenCapture.moc"

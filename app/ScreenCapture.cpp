#include "app/ScreenCapture.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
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

CaptureResult PortalScreenshot(QDBusConnection bus, std::chrono::milliseconds patience) {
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
                                 {QStringLiteral("interactive"), false}};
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

}  // namespace velmira::app

#include "ScreenCapture.moc"

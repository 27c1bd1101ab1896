#include "app/ScreenCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/QtPlatform.h"
#include "tests/app/TestPictures.h"
#include "tests/support/BmpBuilder.h"

// Taking the screen: the screens laid out in one picture, and the desktop portal's screenshot
// against a fake portal on a session bus of the tests' own.
namespace velmira::app {
namespace {

using namespace std::chrono_literals;

constexpr int kStartMilliseconds = 10000;
constexpr int kSkipped = 77;  // the fake portal's status when python3-dbus is missing

// A dbus-daemon for this process alone, whose address is the session bus's from the start:
// the program's QDBusConnection::sessionBus() connects to it, never to the user's.
class PrivateSessionBus : public ::testing::Environment {
public:
    static QString Address() { return address_; }

    void SetUp() override {
        daemon_ = std::make_unique<QProcess>();
        daemon_->start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!daemon_->waitForStarted(kStartMilliseconds)) return;
        while (!daemon_->canReadLine() && daemon_->waitForReadyRead(kStartMilliseconds)) {
        }
        address_ = QString::fromUtf8(daemon_->readLine()).trimmed();
        if (!address_.isEmpty()) qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    }
    void TearDown() override {
        if (daemon_ == nullptr) return;
        daemon_->kill();
        daemon_->waitForFinished(kStartMilliseconds);
        daemon_.reset();
    }

private:
    static inline QString address_;
    std::unique_ptr<QProcess> daemon_;
};

[[maybe_unused]] auto* const privateBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

// FakeScreenshotPortal.py on the private bus, giving the answers in turn.
class FakePortal {
public:
    explicit FakePortal(const QStringList& answers) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           PrivateSessionBus::Address());
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral("python3"),
                       QStringList{QStringLiteral(VELMIRA_FAKE_PORTAL)} + answers);
        if (!process_.waitForStarted(kStartMilliseconds)) return;
        while (!process_.canReadLine() && process_.waitForReadyRead(kStartMilliseconds)) {
        }
        const QString line = QString::fromUtf8(process_.readLine()).trimmed();
        ready_ = line == QStringLiteral("ready");
        if (!ready_ && process_.waitForFinished(kStartMilliseconds) &&
            process_.exitCode() == kSkipped) {
            skip_ = line;
        }
    }
    ~FakePortal() {
        process_.kill();
        process_.waitForFinished(kStartMilliseconds);
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;

    bool Ready() const { return ready_; }
    const QString& SkipReason() const { return skip_; }

    // The options of the requests made so far, as the portal received them.
    std::vector<QJsonObject> Calls() {
        process_.waitForReadyRead(0);
        std::vector<QJsonObject> calls;
        while (process_.canReadLine()) {
            const QByteArray line = process_.readLine().trimmed();
            if (line.startsWith("call "))
                calls.push_back(QJsonDocument::fromJson(line.mid(5)).object());
        }
        return calls;
    }

private:
    QProcess process_;
    bool ready_ = false;
    QString skip_;
};

#define START_FAKE_PORTAL(portal, ...)                         \
    FakePortal portal(QStringList{__VA_ARGS__});               \
    if (!(portal).Ready() && !(portal).SkipReason().isEmpty()) \
        GTEST_SKIP() << (portal).SkipReason().toStdString();   \
    ASSERT_TRUE((portal).Ready()) << "the fake portal did not start"

class ScreenCaptureTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PrivateSessionBus::Address().isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (Debian package dbus-daemon)";
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(PrivateSessionBus::Address(), QStringLiteral("test")));
        ASSERT_TRUE(bus_->isConnected());
    }
    void TearDown() override {
        bus_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
    }

    // A PNG on disk and the file URI that names it.
    QString WritePicture(const std::string& name, const QImage& picture) {
        const std::string path = scratch_.Path() + "/" + name;
        testing::WriteFile(path, testing::EncodePicture(picture, "PNG"));
        return QUrl::fromLocalFile(QString::fromStdString(path)).toString();
    }

    CaptureResult Capture(std::chrono::milliseconds patience = 10s, bool interactive = false) {
        return PortalScreenshot(*bus_, patience, interactive);
    }

    testing::ScratchDir scratch_;
    std::unique_ptr<QDBusConnection> bus_;
};

QImage Plain(const QSize& size, QRgb colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// A screen left of the primary one has a negative origin; below the shorter screen, and
// wherever no screen reaches, the picture is white.
TEST(ComposeScreensTest, LaysTheScreensOutAsTheDesktopDoes) {
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    QImage scaled = Plain({40, 30}, blue);
    scaled.setDevicePixelRatio(2);  // a screen at 200 %: its pixels are drawn one for one
    const QImage composed = ComposeScreens(
        {{QRect(-40, 10, 40, 30), scaled}, {QRect(0, 0, 100, 80), Plain({100, 80}, red)}});
    ASSERT_EQ(composed.size(), QSize(140, 80));
    EXPECT_EQ(composed.pixel(0, 10), blue);
    EXPECT_EQ(composed.pixel(39, 39), blue);
    EXPECT_EQ(composed.pixel(0, 9), qRgb(255, 255, 255));
    EXPECT_EQ(composed.pixel(39, 40), qRgb(255, 255, 255));
    EXPECT_EQ(composed.pixel(40, 0), red);
    EXPECT_EQ(composed.pixel(139, 79), red);
}

TEST_F(ScreenCaptureTest, PortalAnswerIsReadFromItsFile) {
    const QImage symbol = testing::SymbolPicture("https://example.org/velmira?screen=portal");
    START_FAKE_PORTAL(portal, QStringLiteral("ok:") + WritePicture("screen.png", symbol));
    const CaptureResult result = Capture();
    ASSERT_TRUE(std::holds_alternative<QImage>(result))
        << CaptureFailureText(std::get<CaptureFailure>(result)).toStdString();
    EXPECT_EQ(std::get<QImage>(result).convertToFormat(QImage::Format_RGB32),
              symbol.convertToFormat(QImage::Format_RGB32));

    // Asked without a dialog, from no window, under a token of our own.
    const std::vector<QJsonObject> calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].value(QStringLiteral("parent_window")).toString(), QString());
    EXPECT_EQ(calls[0].value(QStringLiteral("interactive")), QJsonValue(false));
    EXPECT_FALSE(calls[0].value(QStringLiteral("handle_token")).toString().isEmpty());
}

// A part of the screen is chosen in the portal's own selection: the request asks for it, and
// the picture it answers with is the part.
TEST_F(ScreenCaptureTest, PortalChoosesThePartWhenAskedToBeInteractive) {
    const QImage part = testing::SymbolPicture("https://example.org/velmira?screen=part");
    START_FAKE_PORTAL(portal, QStringLiteral("ok:") + WritePicture("part.png", part));
    const CaptureResult result = Capture(10s, true);
    ASSERT_TRUE(std::holds_alternative<QImage>(result))
        << CaptureFailureText(std::get<CaptureFailure>(result)).toStdString();
    EXPECT_EQ(std::get<QImage>(result).convertToFormat(QImage::Format_RGB32),
              part.convertToFormat(QImage::Format_RGB32));
    const std::vector<QJsonObject> calls = portal.Calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].value(QStringLiteral("interactive")), QJsonValue(true));
}

// Every answer but a local picture file fails, each with its own reason.
TEST_F(ScreenCaptureTest, PortalAnswersThatGiveNoPictureFail) {
    const std::string notes = scratch_.Path() + "/notes.png";
    testing::WriteFile(notes, "not a picture");
    const QString link = QString::fromStdString(scratch_.Path() + "/link.png");
    const QString picture = WritePicture("screen.png", Plain({20, 20}, qRgb(0, 0, 0)));
    ASSERT_TRUE(QFile::link(QUrl(picture).toLocalFile(), link));
    const struct {
        const char* What;
        QString Answer;
        CaptureFailure Expected;
    } cases[] = {
        {"cancelled", QStringLiteral("refuse"), CaptureFailure::Refused},
        {"never answered", QStringLiteral("silent"), CaptureFailure::NoAnswer},
        {"not a file", QStringLiteral("ok:https://example.org/screen.png"),
         CaptureFailure::PictureUnreadable},
        {"a file on another host", QStringLiteral("ok:file://example.org/tmp/screen.png"),
         CaptureFailure::PictureUnreadable},
        {"a link", QStringLiteral("ok:") + QUrl::fromLocalFile(link).toString(),
         CaptureFailure::PictureUnreadable},
        {"not a picture",
         QStringLiteral("ok:") + QUrl::fromLocalFile(QString::fromStdString(notes)).toString(),
         CaptureFailure::PictureUnreadable},
        {"missing", QStringLiteral("ok:file:///nonexistent/screen.png"),
         CaptureFailure::PictureUnreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        START_FAKE_PORTAL(portal, c.Answer);
        const CaptureResult result = Capture(1s);
        ASSERT_TRUE(std::holds_alternative<CaptureFailure>(result));
        EXPECT_EQ(std::get<CaptureFailure>(result), c.Expected);
    }
}

TEST_F(ScreenCaptureTest, NoPortalOnTheBusFailsAtOnce) {
    const CaptureResult result = Capture(10s);
    ASSERT_TRUE(std::holds_alternative<CaptureFailure>(result));
    EXPECT_EQ(std::get<CaptureFailure>(result), CaptureFailure::PortalUnavailable);
}

// The program's own path: QtPlatform on the session bus, the portal chosen as under Wayland.
class QtPlatformCaptureTest : public ScreenCaptureTest {
protected:
    void SetUp() override {
        ScreenCaptureTest::SetUp();
        qputenv("VELMIRA_SCREENSHOT_PORTAL", "1");
    }
    void TearDown() override {
        qunsetenv("VELMIRA_SCREENSHOT_PORTAL");
        ScreenCaptureTest::TearDown();
    }

    QtPlatform platform;
};

TEST_F(QtPlatformCaptureTest, HiddenWindowsLetTheScreenBeTaken) {
    const QImage symbol = testing::SymbolPicture("画面");
    START_FAKE_PORTAL(portal, QStringLiteral("ok:") + WritePicture("screen.png", symbol),
                      QStringLiteral("refuse"));
    platform.ShowWindow(WindowId::FormMain);
    platform.ShowWindow(WindowId::FormQRImage);
    platform.HideWindow(WindowId::FormQRImage);
    platform.HideWindow(WindowId::FormMain);

    QString failure;
    const std::optional<QImage> taken = platform.CaptureScreen(failure);
    ASSERT_TRUE(taken.has_value()) << failure.toStdString();
    EXPECT_EQ(taken->convertToFormat(QImage::Format_RGB32),
              symbol.convertToFormat(QImage::Format_RGB32));

    EXPECT_FALSE(platform.CaptureScreen(failure).has_value());
    EXPECT_EQ(failure, CaptureFailureText(CaptureFailure::Refused));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("画面を取り込めませんでした。")));
}

// A window still on the screen would be read with the rest: nothing is taken.
TEST_F(QtPlatformCaptureTest, WindowLeftShownStopsTheCapture) {
    START_FAKE_PORTAL(
        portal, QStringLiteral("ok:") + WritePicture("screen.png", Plain({20, 20}, qRgb(0, 0, 0))));
    platform.ShowWindow(WindowId::FormQRImage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&platform.FormQRImageWindow()));

    QString failure;
    EXPECT_FALSE(platform.CaptureScreen(failure).has_value());
    EXPECT_EQ(failure, CaptureFailureText(CaptureFailure::WindowsStillShown));
    EXPECT_TRUE(portal.Calls().empty());
}

}  // namespace
}  // namespace velmira::app

#include <QApplication>
#include <QIcon>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "app/FormMain.h"
#include "app/FormQRImage.h"
#include "app/ProgramFacts.h"
#include "app/QtPlatform.h"
#include "app/QtTranslation.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"

namespace {

// How long a document read that was asked to stop is waited for at the end.
constexpr std::chrono::seconds kWorkPatience{3};

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt's X11 and Wayland platforms need a display named in the environment; without one Qt
// ends in its own words, advising to reinstall, which is wrong. Another platform asked for
// (QT_QPA_PLATFORM=offscreen, -platform vnc) is left to Qt.
bool LacksDisplay(int argc, char* argv[]) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return false;
        }
    }
    if (!IsSet("QT_QPA_PLATFORM")) return true;
    const std::string_view platform = std::getenv("QT_QPA_PLATFORM");
    return platform.starts_with("xcb") || platform.starts_with("wayland");
}

}  // namespace

int main(int argc, char* argv[]) {
    if (LacksDisplay(argc, argv)) {
        std::fprintf(stderr,
                     "velmira: no display to show the window on (neither DISPLAY nor "
                     "WAYLAND_DISPLAY is set); velmira-decode FILE reads a picture without one\n");
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmira"));
    QApplication::setApplicationVersion(QStringLiteral(VELMIRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmira"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmira/velmira.png")));
    velmira::app::InstallQtJapanese(application);

    velmira::app::TemporaryFiles files;
    if (!files.IsValid()) {
        std::fprintf(stderr, "velmira: cannot create a temporary directory: %s\n",
                     qPrintable(files.ErrorString()));
        return 1;
    }

    // The 読み取り menu's settings, in the user's configuration directory
    // ($XDG_CONFIG_HOME/velmira/velmira.ini).
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("velmira"),
                       QStringLiteral("velmira"));

    velmira::app::QtPlatform platform;
    velmira::decoder::ModuleAnalyzeImage decoder(platform);
    velmira::app::FormQRImage qrImage(platform);
    velmira::app::FormMain formMain(platform, qrImage, decoder, files, velmira::app::VelmiraFacts(),
                                    &settings);

    // Loaded once the window shows with its frame, so that the load measures it as every
    // resize does.
    platform.ShowMainWindowFramed();
    formMain.Form_Load();
    platform.Attach(formMain, qrImage);
    // velmira FILE, as a file manager starts it: the file opens as the open command opens one,
    // once the window is up. Qt has taken its own options out of the arguments.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1) {
        const QString path = arguments.at(1);
        QTimer::singleShot(0, &application, [&formMain, path] { formMain.OpenStartFile(path); });
    }
    const int status = application.exec();
    // A document read asked to stop may still be inside a page that the renderer draws; the
    // program then ends without tearing down what that read still uses.
    if (!platform.WorkEnded(kWorkPatience)) {
        files.Remove();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/FormMain.h"
#include "app/FormQRImage.h"
#include "app/ProgramFacts.h"
#include "app/QtPlatform.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velmira"));
    QApplication::setApplicationVersion(QStringLiteral(VELMIRA_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("velmira"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/velmira/velmira.png")));

    const velmira::app::TemporaryFiles files;
    if (!files.IsValid()) {
        std::fprintf(stderr, "velmira: cannot create a temporary directory: %s\n",
                     qPrintable(files.ErrorString()));
        return 1;
    }

    velmira::app::QtPlatform platform;
    velmira::decoder::ModuleAnalyzeImage decoder(platform);
    velmira::app::FormQRImage qrImage(platform);
    velmira::app::FormMain formMain(platform, qrImage, decoder, files,
                                    velmira::app::VelmiraFacts());

    formMain.Form_Load();
    platform.Attach(formMain, qrImage);
    platform.ShowWindow(velmira::app::WindowId::FormMain);
    return application.exec();
}

// velmira_picture_window FILE CAPTION: shows the picture FILE in a window of its own, captioned
// CAPTION, until it is ended; the desktop tests put a symbol on the screen with it, as another
// program would.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmira_picture_window FILE CAPTION\n");
        return 2;
    }
    const QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "velmira_picture_window: cannot read %s\n", argv[1]);
        return 1;
    }
    QLabel window;
    window.setPixmap(QPixmap::fromImage(picture));
    window.setWindowTitle(QString::fromLocal8Bit(argv[2]));
    window.show();
    return QApplication::exec();
}

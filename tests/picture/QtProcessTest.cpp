// The reader's Qt set-up: Qt's offscreen platform started on the main thread for the first
// document, whatever platform the environment names, and a fatal message naming the file
// whose reading it ended.

#include "picture/QtProcess.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>
#include <optional>
#include <string>
#include <thread>

namespace velmira::picture {
namespace {

TEST(QtProcessTest, AWorkersFirstDocumentStartsTheOffscreenPlatformOnTheMainThread) {
    qputenv("DISPLAY", ":97");
    qputenv("QT_QPA_PLATFORM", "xcb");
    QtReadingProcess qt("velmira-decode");
    EXPECT_EQ(QCoreApplication::instance(), nullptr) << "started before any document";
    QString platform;
    QThread* applicationThread = nullptr;
    int darkPixels = 0;
    const int result = qt.Serve([&] {
        std::thread worker([&] {
            StartQtForDocuments();
            platform = QGuiApplication::platformName();
            applicationThread = QCoreApplication::instance()->thread();
            // Text goes through Qt's font database, which ends a process without a
            // QGuiApplication.
            QImage picture(120, 30, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            painter.setPen(Qt::black);
            painter.drawText(QPointF(4, 22), QStringLiteral("Velmira 4711"));
            painter.end();
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x)
                    darkPixels += qGray(picture.pixel(x, y)) < 128;
            }
        });
        worker.join();
        return 7;
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(platform, QStringLiteral("offscreen"));
    EXPECT_EQ(applicationThread, QThread::currentThread());
    EXPECT_GT(darkPixels, 20);
}

// Where Qt's fatal message is given, and the file its thread was reading then.
enum class Reading { Nothing, File, FileDone, OtherThreadsFile };

void FatalOnWorker(Reading reading) {
    QtReadingProcess qt("velmira-decode");
    const std::string other = "other.png";
    std::optional<ReadingFile> mainReads;
    if (reading == Reading::OtherThreadsFile) mainReads.emplace(other);
    std::thread worker([reading] {
        const std::string done = "done.png", name = "labels/part 7.svg";
        std::optional<ReadingFile> reads;
        if (reading == Reading::File) reads.emplace(name);
        if (reading == Reading::FileDone) {
            reads.emplace(done);
            reads.reset();
        }
        qFatal("Must construct a QGuiApplication before accessing QFontDatabase");
    });
    worker.join();
}

TEST(QtProcessDeathTest, AFatalMessageNamesTheFileItsThreadReads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(FatalOnWorker(Reading::File),
                 "^velmira-decode: labels/part 7\\.svg: Must construct a QGuiApplication before "
                 "accessing QFontDatabase\n$");
    // No file, one whose reading is over, or another thread's: the message alone.
    for (const Reading reading : {Reading::Nothing, Reading::FileDone, Reading::OtherThreadsFile})
        EXPECT_DEATH(FatalOnWorker(reading),
                     "^velmira-decode: Must construct a QGuiApplication before accessing "
                     "QFontDatabase\n$");
}

}  // namespace
}  // namespace velmira::picture

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmira::picture {

class QtRoad;

// When a QtReadingProcess makes Qt ready for pictures: at once, or the first time a file
// needs it (StartQtForPictures), for a program that loads Qt only then.
enum class QtStart { Now, WhenNeeded };

// Qt set up for a program that reads pictures and documents on worker threads: velmira-decode,
// and its fuzz targets the same way. Made once, on the thread that is to be Qt's main thread,
// before any worker starts, and kept until the workers are done. It
// - makes the calling thread Qt's main thread (AdoptQtMainThread) and captures Qt's messages
//   (CaptureQtMessages), a fatal one written first on standard error as "PROGRAM: FILE:
//   message", FILE being the one its thread reads (ReadingFile): at once, or on the main
//   thread when a worker first needs Qt;
// - starts a QGuiApplication on Qt's offscreen platform and theme when the first document is
//   met (StartQtForDocuments), whatever DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM or
//   QT_QPA_PLATFORMTHEME say: Qt draws an SVG's <text> through its font database, which ends
//   the process without a QGuiApplication, and the offscreen platform needs no display. It
//   is not made up front, as its plugins and fonts would more than double the start of a
//   run that reads one PNG. The C locale is left as it was.
// Its Qt is that of `road` (QtRoad.h); the one-argument form's, the road built in.
class QtReadingProcess {
public:
    // `program` leads each fatal message.
    explicit QtReadingProcess(std::string program);
    QtReadingProcess(std::string program, QtRoad& road, QtStart start);
    ~QtReadingProcess();
    QtReadingProcess(const QtReadingProcess&) = delete;
    QtReadingProcess& operator=(const QtReadingProcess&) = delete;

    // Runs `work` on a thread of its own while this one, Qt's main thread, waits to make Qt
    // ready or start the QGuiApplication for a worker that needs it; `work`'s result. A
    // program whose documents are read on its main thread alone need not call it.
    int Serve(const std::function<int()>& work);

private:
    friend void StartQtForDocuments();
    friend void StartQtForPictures();
    // Qt ready for pictures (1) or with its QGuiApplication too (2), made on the main thread.
    static void Want(int level);
    void StartCore();
    void StartGui();

    QtRoad& road_;
    // QGuiApplication keeps a reference to its argc and its argv for as long as it lives.
    int argc_ = 0;
    char* argv_[6] = {};
    bool guiMade_ = false;
};

// Makes sure that the QGuiApplication of the QtReadingProcess is there before a document is
// drawn: started at once on Qt's main thread, or, on a worker, by the main thread in Serve,
// the worker waiting. Does nothing in a program without a QtReadingProcess, such as one with
// a QGuiApplication of its own.
void StartQtForDocuments();
// The same for Qt's picture readers, for a QtReadingProcess that starts Qt when needed: Qt
// made ready on its main thread before a worker loads a picture through it.
void StartQtForPictures();

// Names the file that the calling thread reads, while it lives, in Qt's fatal message; on a
// worker of a QtReadingProcess it also keeps the QGuiApplication from being made while the
// file is read, as Qt is not safe beside that.
class ReadingFile {
public:
    explicit ReadingFile(const std::string& name);
    ~ReadingFile();
    ReadingFile(const ReadingFile&) = delete;
    ReadingFile& operator=(const ReadingFile&) = delete;

private:
    const std::string* outer_;
    bool holdsQt_ = false;
};

// While it lives, a worker that reads a file under ReadingFile is not in Qt: for a wait on
// something another worker may hold (memory of a batch's budget), during which the main
// thread may make the QGuiApplication that the other worker waits for. The share of Qt is
// taken again, as a file's reading takes it, when it ends.
class OutsideQt {
public:
    OutsideQt();
    ~OutsideQt();
    OutsideQt(const OutsideQt&) = delete;
    OutsideQt& operator=(const OutsideQt&) = delete;

private:
    bool released_ = false;
};

// Writes Qt's fatal `message` on standard error, named with the program and the file the
// calling thread reads: Qt ends the process as soon as its message handler returns.
void WriteFatalQtMessage(std::string_view message);

}  // namespace velmira::picture

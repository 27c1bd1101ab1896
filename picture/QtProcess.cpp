#include "picture/QtProcess.h"

#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>

#include "picture/QtPicture.h"

namespace velmira::picture {

namespace {

// Set by QtReadingProcess before any worker starts, and only read afterwards.
std::string programName;
QtReadingProcess* process = nullptr;
std::thread::id mainThread;

// A worker's wish for the QGuiApplication, and the main thread's answer.
std::mutex guiLock;
std::condition_variable guiChanged;
bool guiWanted = false;  // under guiLock
bool serving = false;    // under guiLock: Serve's work is running
std::atomic<bool> guiStarted = false;

// The file the thread reads, named by ReadingFile.
thread_local const std::string* readingFile = nullptr;

// Held shared by each worker while it reads a file, and alone by the main thread while it
// makes the QGuiApplication: Qt's image readers and plugin loader, which every worker may be
// in, are not safe beside the application being made.
std::shared_mutex qtUse;
thread_local bool usingQt = false;  // this thread holds qtUse shared

// Qt takes these from the command line before the environment, and moves the ones it knows
// out of argv; the strings themselves stay.
char platformOption[] = "-platform";
char platformThemeOption[] = "-platformtheme";
char offscreen[] = "offscreen";

// Nothing but write(2): the process is about to end, perhaps for want of memory.
void WriteAll(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace

QtReadingProcess::QtReadingProcess(std::string program) {
    programName = std::move(program);
    mainThread = std::this_thread::get_id();
    AdoptQtMainThread();
    CaptureQtMessages();
    process = this;
}

QtReadingProcess::~QtReadingProcess() {
    application_.reset();
    guiStarted = false;
    process = nullptr;
}

void QtReadingProcess::StartGui() {
    argc_ = 5;
    argv_[0] = programName.data();
    argv_[1] = platformOption;
    argv_[2] = offscreen;
    argv_[3] = platformThemeOption;
    argv_[4] = offscreen;
    // Qt applies the environment's locale to the C library; the program's own output (numbers,
    // names in the system's encoding) stays as it was before Qt came.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
    std::setlocale(LC_ALL, locale.c_str());
    guiStarted = true;
}

int QtReadingProcess::Serve(const std::function<int()>& work) {
    serving = true;
    int result = 0;
    std::thread running([&] {
        result = work();
        const std::scoped_lock lock(guiLock);
        serving = false;
        guiChanged.notify_all();
    });
    {
        std::unique_lock lock(guiLock);
        for (;;) {
            guiChanged.wait(lock, [] { return guiWanted || !serving; });
            if (guiWanted && !guiStarted) {
                // Not under guiLock: a worker that holds qtUse may be on its way to it. No
                // worker starts a file while guiWanted is set, so the others finish theirs.
                lock.unlock();
                {
                    const std::unique_lock alone(qtUse);
                    StartGui();
                }
                lock.lock();
                guiChanged.notify_all();
            }
            guiWanted = false;
            if (!serving) break;
        }
    }
    running.join();
    return result;
}

void StartQtForDocuments() {
    if (guiStarted || !process) return;
    if (std::this_thread::get_id() == mainThread) {
        const std::scoped_lock lock(guiLock);
        if (!guiStarted) process->StartGui();
        return;
    }
    // The main thread makes the application only once no worker is in Qt, this one included.
    const bool held = usingQt;
    if (held) qtUse.unlock_shared();
    {
        std::unique_lock lock(guiLock);
        // Without Serve no thread can start it, and the document is drawn as Qt allows.
        if (serving) {
            guiWanted = true;
            guiChanged.notify_all();
            guiChanged.wait(lock, [] { return guiStarted || !serving; });
        }
    }
    if (held) qtUse.lock_shared();
}

namespace {

// A worker's share of Qt, taken once the application is not wanted, so that the main thread
// gets it first.
void ShareQt() {
    {
        std::unique_lock lock(guiLock);
        guiChanged.wait(lock, [] { return !guiWanted || guiStarted || !serving; });
    }
    qtUse.lock_shared();
    usingQt = true;
}

void LeaveQt() {
    usingQt = false;
    qtUse.unlock_shared();
}

}  // namespace

ReadingFile::ReadingFile(const std::string& name) : outer_(readingFile) {
    readingFile = &name;
    if (!process || usingQt || std::this_thread::get_id() == mainThread) return;
    ShareQt();
    holdsQt_ = true;
}

ReadingFile::~ReadingFile() {
    readingFile = outer_;
    if (holdsQt_) LeaveQt();
}

OutsideQt::OutsideQt() {
    if (!usingQt) return;
    LeaveQt();
    released_ = true;
}

OutsideQt::~OutsideQt() {
    if (released_) ShareQt();
}

void WriteFatalQtMessage(std::string_view message) {
    const std::string_view program =
        programName.empty() ? std::string_view("velmira") : std::string_view(programName);
    WriteAll(program);
    WriteAll(": ");
    if (readingFile) {
        WriteAll(*readingFile);
        WriteAll(": ");
    }
    WriteAll(message);
    WriteAll("\n");
}

}  // namespace velmira::picture

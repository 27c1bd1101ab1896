#include "picture/QtProcess.h"

#include <unistd.h>

#include <QGuiApplication>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <condition_variable>
#include <mutex>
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
                StartGui();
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
    std::unique_lock lock(guiLock);
    if (std::this_thread::get_id() == mainThread) {
        if (!guiStarted) process->StartGui();
        return;
    }
    // Without Serve no thread can start it, and the document is drawn as Qt allows.
    if (!serving) return;
    guiWanted = true;
    guiChanged.notify_all();
    guiChanged.wait(lock, [] { return guiStarted || !serving; });
}

ReadingFile::ReadingFile(const std::string& name) : outer_(readingFile) {
    readingFile = &name;
}

ReadingFile::~ReadingFile() {
    readingFile = outer_;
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

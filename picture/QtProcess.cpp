#include "picture/QtProcess.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "picture/QtRoad.h"

namespace velmira::picture {

namespace {

// Set by QtReadingProcess before any worker starts, and only read afterwards.
std::string programName;
QtReadingProcess* process = nullptr;
std::thread::id mainThread;

// What Qt has been made: nothing, ready for pictures, or with its QGuiApplication.
constexpr int kNoQt = 0;
constexpr int kCore = 1;
constexpr int kGui = 2;

// A worker's wish for Qt, and the main thread's answer.
std::mutex guiLock;
std::condition_variable guiChanged;
int wanted = kNoQt;    // under guiLock: the most a worker has asked for
int answered = kNoQt;  // under guiLock: the most the main thread has tried to make
bool serving = false;  // under guiLock: Serve's work is running
std::atomic<int> started = kNoQt;

// The file the thread reads, named by ReadingFile.
thread_local const std::string* readingFile = nullptr;

// Held shared by each worker while it reads a file, and alone by the main thread while it
// makes Qt ready or makes the QGuiApplication: Qt's image readers and plugin loader, which
// every worker may be in, are not safe beside the application being made.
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

// The threads of the process, by their ids, sorted.
std::vector<long> ProcessThreads() {
    std::vector<long> threads;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* task = ::readdir(tasks)) {
            if (task->d_name[0] != '.') threads.push_back(std::strtol(task->d_name, nullptr, 10));
        }
        ::closedir(tasks);
    }
    std::sort(threads.begin(), threads.end());
    return threads;
}

// The threads there were before Qt came, and a wait (of a second at most) until every thread
// Qt started has ended: the threads of its pools are told to end as the application ends,
// and the exit handlers that follow would otherwise meet them half torn down, their
// thread-local storage of a module loaded at run time already freed.
std::vector<long> threadsBeforeQt;

void WaitForQtsThreads() {
    for (int waited = 0; waited < 1000; ++waited) {
        const std::vector<long> now = ProcessThreads();
        if (std::includes(threadsBeforeQt.begin(), threadsBeforeQt.end(), now.begin(), now.end()))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

QtReadingProcess::QtReadingProcess(std::string program, QtRoad& road, QtStart start) : road_(road) {
    programName = std::move(program);
    mainThread = std::this_thread::get_id();
    process = this;
    if (start == QtStart::Now) StartCore();
}

QtReadingProcess::~QtReadingProcess() {
    if (guiMade_) road_.StopGui();
    if (started >= kCore) WaitForQtsThreads();
    started = started > kNoQt ? kCore : kNoQt;
    const std::scoped_lock lock(guiLock);
    wanted = answered = kNoQt;
    process = nullptr;
}

void QtReadingProcess::StartCore() {
    if (started >= kCore) return;
    threadsBeforeQt = ProcessThreads();
    road_.StartCore(WriteFatalQtMessage);
    started = kCore;
}

void QtReadingProcess::StartGui() {
    StartCore();
    argc_ = 5;
    argv_[0] = programName.data();
    argv_[1] = platformOption;
    argv_[2] = offscreen;
    argv_[3] = platformThemeOption;
    argv_[4] = offscreen;
    // Qt applies the environment's locale to the C library; the program's own output (numbers,
    // names in the system's encoding) stays as it was before Qt came.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    road_.StartGui(argc_, argv_);
    guiMade_ = true;
    std::setlocale(LC_ALL, locale.c_str());
    started = kGui;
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
            guiChanged.wait(lock, [] { return wanted > answered || !serving; });
            while (wanted > answered) {
                const int level = wanted;
                // Not under guiLock: a worker that holds qtUse may be on its way to it. No
                // worker starts a file while Qt is wanted, so the others finish theirs.
                lock.unlock();
                {
                    const std::unique_lock alone(qtUse);
                    try {
                        level == kGui ? StartGui() : StartCore();
                    } catch (...) {
                        // The worker that wanted Qt finds it not ready, and says so.
                    }
                }
                lock.lock();
                answered = std::max(answered, level);
                guiChanged.notify_all();
            }
            if (!serving) break;
        }
    }
    running.join();
    return result;
}

void QtReadingProcess::Want(int level) {
    if (started >= level || !process) return;
    if (std::this_thread::get_id() == mainThread) {
        const std::scoped_lock lock(guiLock);
        if (started < level) level == kGui ? process->StartGui() : process->StartCore();
        return;
    }
    // The main thread makes Qt only once no worker is in Qt, this one included.
    const bool held = usingQt;
    if (held) qtUse.unlock_shared();
    {
        std::unique_lock lock(guiLock);
        // Without Serve no thread can start it, and the document is drawn as Qt allows.
        if (serving && answered < level) {
            wanted = std::max(wanted, level);
            guiChanged.notify_all();
            guiChanged.wait(lock, [level] { return answered >= level || !serving; });
        }
    }
    if (held) qtUse.lock_shared();
}

void StartQtForDocuments() {
    QtReadingProcess::Want(kGui);
}

void StartQtForPictures() {
    QtReadingProcess::Want(kCore);
}

namespace {

// A worker's share of Qt, taken once Qt is not wanted, so that the main thread gets it first.
void ShareQt() {
    {
        std::unique_lock lock(guiLock);
        guiChanged.wait(lock, [] { return wanted <= answered || !serving; });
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

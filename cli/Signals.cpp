#include "cli/Signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "picture/SafeFile.h"

namespace velmira::cli {

namespace {

constexpr int kExitBySignal = 128;  // the shell's status for a process ended by a signal
constexpr char kClearLine[] = "\r\x1b[K";

std::atomic<bool> progressShown{false};

sigset_t InterruptSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

}  // namespace

void WatchInterrupts() {
    const sigset_t signals = InterruptSignals();
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) return;
    // Left running to the end of the process: it holds nothing that needs undoing.
    std::thread([signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        // The workers run on until the end: standard error goes to /dev/null first, so that
        // none of them draws the progress line again after it is cleared.
        int terminal = -1;
        if (progressShown) {
            terminal = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
            const int discard = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
            if (terminal >= 0 && discard >= 0) ::dup2(discard, STDERR_FILENO);
        }
        picture::RemoveTemporaryFiles();
        if (progressShown) {
            // Nothing more is wanted on stderr whether this write lands or not.
            [[maybe_unused]] const ssize_t wrote = ::write(terminal >= 0 ? terminal : STDERR_FILENO,
                                                           kClearLine, sizeof kClearLine - 1);
        }
        ::_exit(kExitBySignal + signal);
    }).detach();
}

void SetProgressShown(bool shown) {
    progressShown = shown;
}

}  // namespace velmira::cli

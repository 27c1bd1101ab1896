#include "cli/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "cli/Messages.h"

namespace velmira::cli {

namespace {

std::atomic<OutputState> outputState{OutputState::Open};
std::atomic<int> outputError{0};       // errno of the write that failed
std::atomic<bool> messageLost{false};  // a write to standard error failed
bool stdinWasClosed = false;
bool sigpipeWasDefault = true;

bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// Writes all of `text` to `fd`, through short writes and signals; 0 or the errno that
// stopped it.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

void Fail(int error) {
    outputError = error;
    outputState = error == EPIPE ? OutputState::Closed : OutputState::Failed;
}

}  // namespace

void PrepareStandardStreams() {
    // open() takes the lowest free number, and the streams are checked from 0 up.
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (IsOpen(fd)) continue;
        const int held = ::open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
        if (fd == STDIN_FILENO) stdinWasClosed = true;
    }
    // A handler the caller had installed is reset by exec, so SIGPIPE came either ignored or
    // at its default action.
    struct sigaction inherited {};
    ::sigaction(SIGPIPE, nullptr, &inherited);
    sigpipeWasDefault = inherited.sa_handler != SIG_IGN;
    std::signal(SIGPIPE, SIG_IGN);
}

bool StandardInputWasClosed() {
    return stdinWasClosed;
}

OutputState WriteOut(std::string_view text) {
    if (outputState != OutputState::Open) return outputState;
    if (const int error = WriteAll(STDOUT_FILENO, text)) Fail(error);
    return outputState;
}

OutputState Output() {
    return outputState;
}

std::string FailureText() {
    return "velmira-decode: " + Tr("Output", "standard output") + ": " +
           SystemErrorText(outputError) + "\n";
}

bool WriteErr(std::string_view text) {
    if (WriteAll(STDERR_FILENO, text) == 0) return true;
    messageLost = true;
    return false;
}

void DrawOnErr(std::string_view text) {
    WriteAll(STDERR_FILENO, text);
}

int FinishOutput(int status) {
    // close() is where a file system that writes late (NFS) tells of a failed write.
    if (::close(STDOUT_FILENO) != 0 && errno != EINTR && outputState == OutputState::Open) {
        Fail(errno);
    }
    switch (outputState.load()) {
        case OutputState::Open:
            return messageLost ? std::max(status, 1) : status;
        case OutputState::Closed:
            if (sigpipeWasDefault) {
                sigset_t pipe;
                sigemptyset(&pipe);
                sigaddset(&pipe, SIGPIPE);
                std::signal(SIGPIPE, SIG_DFL);
                ::sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
                std::raise(SIGPIPE);
            }
            return std::max(status, 1);
        case OutputState::Failed:
            WriteErr(FailureText());
            return std::max(status, 1);
    }
    return std::max(status, 1);
}

}  // namespace velmira::cli

/*
 * Runs the command-line program as a child process and hands back its exit status and what it
 * wrote. RunDecodeWith puts the input in a scratch file, gives each output stream an OutputEnd,
 * turns these into spawn actions and starts the program through Spawn. It then drains pipes and
 * terminals, waits for the exit and collects the texts. The runner must drop its copies of the
 * program's descriptors before it reads, or the end of the output would not show. StartDecode
 * shares Spawn but returns at once with the process id.
 */
#include "tests/cli/CommandRunner.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>
#include <utility>

#include "tests/support/BmpBuilder.h"

extern char** environ;

namespace velmira::testing {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps the bytes as written; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits at newlines and drops them. "a\n\nb\n" gives "a", "" and "b": the blank line counts, but
// the final newline adds no empty entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// QBuffer writes straight into the byte array, so the PNG is complete once save returns. Bytes
// that do not load as a BMP leave a null image, and the result is then empty.
Bytes BmpToPng(const Bytes& bmp, QImage::Format format) {
    QImage image;
    image.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.convertToFormat(format).save(&buffer, "PNG");
    return {png.begin(), png.end()};
}

namespace {

// One of the program's output streams as the test set it up: the descriptor the program
// gets, and what the test reads the output back from.
class OutputEnd {
public:
    // Which members get set decides how the output comes back: a pipe or terminal sets parent_ and
    // is drained, a File sets file_ and is read from disk, and a Path sets neither, so its Text()
    // is empty. Closed leaves child_ at -1, which RunDecodeWith turns into a close action.
    OutputEnd(Streams::Target target, const std::string& file, const std::string& path) {
        switch (target) {
            case Streams::Target::File:
                child_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                file_ = file;
                break;
            case Streams::Target::Path:
                child_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
                break;
            case Streams::Target::Closed:
                break;
            case Streams::Target::Terminal: {
                // Raw, so that a newline is not shown as CR LF.
                termios raw{};
                cfmakeraw(&raw);
                if (::openpty(&parent_, &child_, nullptr, &raw, nullptr) != 0) {
                    ADD_FAILURE() << "no pseudo-terminal";
                }
                // openpty takes no close-on-exec flag, so it is set afterwards; otherwise the
                // program would inherit both ends besides its own copy.
                for (const int fd : {parent_, child_})
                    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
                break;
            }
            case Streams::Target::Pipe:
            case Streams::Target::ClosedPipe: {
                int ends[2] = {-1, -1};
                if (::pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
                parent_ = ends[0];
                child_ = ends[1];
                // With the only read end gone before the program starts, its first write already
                // meets a broken pipe. The -1 keeps the poll loop and the destructor away from the
                // closed descriptor.
                if (target == Streams::Target::ClosedPipe) {
                    ::close(parent_);
                    parent_ = -1;
                }
                break;
            }
        }
    }
    ~OutputEnd() {
        for (const int fd : {parent_, child_})
            if (fd >= 0) ::close(fd);
    }
    OutputEnd(const OutputEnd&) = delete;
    OutputEnd& operator=(const OutputEnd&) = delete;

    int Child() const { return child_; }
    // Once the program has its copy.
    void Started() {
        // A pipe reports its end only when no write end is open. If the runner kept this one, the
        // read loop in RunDecodeWith would never finish.
        if (child_ >= 0) ::close(child_);
        child_ = -1;
    }
    // Reads what is there; false at the end (the pty gives EIO once no program holds it).
    bool Drain() {
        // Makes one read of at most 4096 bytes per call, so it should follow a poll that reported
        // the descriptor; otherwise it can block. An interrupted read counts as not yet at the
        // end.
        if (parent_ < 0) return false;
        char chunk[4096];
        const ssize_t got = ::read(parent_, chunk, sizeof chunk);
        if (got > 0) {
            text_.append(chunk, static_cast<std::size_t>(got));
            return true;
        }
        if (got < 0 && errno == EINTR) return true;
        ::close(parent_);
        parent_ = -1;
        return false;
    }
    int Parent() const { return parent_; }
    std::string Text() const { return file_.empty() ? text_ : Slurp(file_); }

private:
    // -1 means that no descriptor is held, either because the target needs none or because it is
    // already closed.
    int parent_ = -1, child_ = -1;
    std::string file_;
    std::string text_;
};

// The test's environment without its locale variables, and `locale` in their place; a
// variable of `locale` that is no locale variable replaces the test's own too.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& locale) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view e = *entry;
        if (e.starts_with("LC_ALL=") || e.starts_with("LC_MESSAGES=") || e.starts_with("LANG=")) {
            continue;
        }
        // The name keeps its '=', so that a replacement "HOME=/x" removes "HOME=/root" but not
        // "HOMEPAGE=1".
        const std::string_view name = e.substr(0, e.find('=') + 1);
        if (std::ranges::any_of(locale, [&](const std::string& v) { return v.starts_with(name); }))
            continue;
        environment.emplace_back(e);
    }
    environment.insert(environment.end(), locale.begin(), locale.end());
    return environment;
}

// The pointers borrow from the strings, which must outlive them and stay unchanged. The closing
// null is how argv and envp mark their end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// The program started with `args` under these actions and attributes; posix_spawn's result.
int Spawn(pid_t& pid, const std::vector<std::string>& args,
          const posix_spawn_file_actions_t& actions, const posix_spawnattr_t& attributes,
          const std::vector<std::string>& locale = {"LANG=C"},
          const std::string& program = VELMIRA_DECODE_PROGRAM) {
    std::vector<std::string> argStore{program};
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv = Pointers(argStore);
    std::vector<std::string> environment = EnvironmentWith(locale);
    std::vector<char*> envp = Pointers(environment);
    // No search through PATH takes place. The local strings need to live only until this call
    // returns, as the new process has its own copies by then.
    return posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
}

}  // namespace

RunResult RunDecode(const std::vector<std::string>& args, const Bytes& input) {
    return RunDecodeWith(args, Streams{}, input);
}

// No shell in between.
RunResult RunDecodeWith(const std::vector<std::string>& args, const Streams& streams,
                        const Bytes& input) {
    const ScratchDir io;
    const std::string inPath = io.Write("stdin", input);
    OutputEnd out(streams.Out, io.Path() + "/stdout", streams.OutPath);
    OutputEnd err(streams.Err, io.Path() + "/stderr", "");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (streams.StdinClosed) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        // Input comes from a regular file, so the program reaches its end without the runner
        // having to feed it.
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    for (const auto& [end, fd] : {std::pair{&out, 1}, std::pair{&err, 2}}) {
        if (end->Child() >= 0) {
            posix_spawn_file_actions_adddup2(&actions, end->Child(), fd);
        } else {
            posix_spawn_file_actions_addclose(&actions, fd);
        }
    }
    // SIGPIPE as the shell would leave it: ignored is inherited through exec, so the runner
    // ignores it just while it starts the program.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    if (!streams.IgnoreSigpipe) {
        posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
        // Without this flag posix_spawn ignores the set of signals given above.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    }
    if (!streams.WorkingDirectory.empty()) {
        // File actions run in the order they were added, so the input is opened before the
        // directory changes.
        posix_spawn_file_actions_addchdir_np(&actions, streams.WorkingDirectory.c_str());
    }
    pid_t pid = 0;
    const auto inherited = std::signal(SIGPIPE, streams.IgnoreSigpipe ? SIG_IGN : SIG_DFL);
    // An empty Locale leaves the program without LC_ALL, LC_MESSAGES and LANG, unless Environment
    // brings them.
    std::vector<std::string> variables = streams.Locale;
    variables.insert(variables.end(), streams.Environment.begin(), streams.Environment.end());
    const int spawned = Spawn(pid, args, actions, attributes, variables,
                              streams.Program.empty() ? VELMIRA_DECODE_PROGRAM : streams.Program);
    std::signal(SIGPIPE, inherited);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    out.Started();
    err.Started();
    RunResult run;
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << VELMIRA_DECODE_PROGRAM;
        return run;
    }
    // Pipes and terminals are read while the program runs, so that it never waits on them.
    for (;;) {
        // Built afresh each round, because Drain sets a finished end to -1. When neither stream
        // has a parent end, the loop stops at once and waitpid does the waiting.
        std::vector<pollfd> open;
        for (const OutputEnd* end : {&out, &err})
            if (end->Parent() >= 0) open.push_back({end->Parent(), POLLIN, 0});
        if (open.empty()) break;
        if (::poll(open.data(), open.size(), -1) < 0 && errno != EINTR) break;
        for (const pollfd& p : open) {
            // A hang-up is reported though only POLLIN was asked for, and must reach Drain too,
            // since that is where the end is closed.
            if (p.revents == 0) continue;
            (p.fd == out.Parent() ? out : err).Drain();
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is given the way a shell does it: SIGPIPE, 13 on Linux, becomes 141.
    run.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Output sent to a file is read here, after the exit, when the program can add nothing more.
    run.Out = out.Text();
    run.Err = err.Text();
    return run;
}

// Returns without waiting, so the caller has to reap the process. The caller's own descriptors
// stay open, and a pipe among them shows its end only after the caller closes its write end.
int StartDecode(const std::vector<std::string>& args, const std::string& cwd, int in, int out,
                int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, err, 2);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    pid_t pid = -1;
    // After a failed start the value of pid is unspecified, so it is set back to -1 for the caller
    // to test.
    if (Spawn(pid, args, actions, attributes) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return pid;
}

}  // namespace velmira::testing

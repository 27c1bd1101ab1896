#include "cli/Batch.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "cli/FileList.h"
#include "cli/MessageJoin.h"
#include "cli/Messages.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "cli/Signals.h"
#include "cli/StandardStreams.h"
#include "decoder/DecodeError.h"
#include "decoder/support/ScopeGuard.h"
#include "picture/DocumentSignature.h"
#include "picture/PictureError.h"
#include "picture/PictureSignature.h"
#include "picture/QtProcess.h"

namespace velmira::cli {

namespace {

// How many files the workers may run ahead of the report, for each worker: enough that one
// slow picture does not leave the others idle, few enough that what waits stays small.
constexpr std::size_t kWindowPerWorker = 32;

// The cores this process may run on: fewer than the machine has under taskset or a container's
// CPU set, and a worker per core is all that pays.
std::size_t UsableCores() {
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) {
        return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cores)));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

using FileHandle = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

int KeepOpen(std::FILE*) {
    return 0;
}

bool IsRegularFile(std::FILE* file) {
    struct stat st {};
    return ::fstat(::fileno(file), &st) == 0 && S_ISREG(st.st_mode);
}

// The list of --files-from, opened; standard input for "-", none without the option.
std::variant<FileHandle, UsageError> OpenList(const Options& options) {
    if (!options.FilesFrom) return FileHandle(nullptr, &KeepOpen);
    if (*options.FilesFrom == "-") {
        if (StandardInputWasClosed()) {
            return UsageError{
                Tr("Batch", "cannot read the list of files '-': standard input is closed")};
        }
        return FileHandle(stdin, &KeepOpen);
    }
    FileHandle list(std::fopen(options.FilesFrom->c_str(), "rb"), &std::fclose);
    struct stat st {};
    const bool opened = list && ::fstat(::fileno(list.get()), &st) == 0;
    if (!opened || S_ISDIR(st.st_mode)) {
        return UsageError{Tr("Batch", "cannot read the list of files '%1': %2",
                             {*options.FilesFrom, SystemErrorText(opened ? EISDIR : errno)})};
    }
    return list;
}

// Standard input, read once by the first worker that meets a FILE of "-"; every "-" then sees
// the same bytes, which hold their share of the budget to the end of the batch.
class StandardInput {
public:
    std::span<const std::uint8_t> Bytes(MemoryBudget& budget) {
        std::call_once(read_, [&] {
            try {
                // A stream, read once: charged as it grows, in the waiting place.
                budget.TakePlace(hold_);
                bytes_ = ReadAll(STDIN_FILENO, ReadLimit(&budget), [&](std::uint64_t total) {
                    if (budget.Grow(hold_, total) != MemoryBudget::Growth::Grown) {
                        throw picture::PictureError(
                            "the data goes on past the memory limit of %1 bytes",
                            {Grouped(budget.Limit())});
                    }
                });
                budget.LeavePlace(hold_);
                budget.Keep(hold_);
            } catch (const picture::PictureError& e) {
                error_ = e;
            } catch (const std::exception& e) {
                error_ = picture::PictureError("%1", {e.what()});
            }
            if (error_) {
                bytes_ = FileBytes();
                hold_ = MemoryBudget::Hold();
            }
        });
        if (error_) throw *error_;
        return bytes_.View();
    }

private:
    std::once_flag read_;
    MemoryBudget::Hold hold_;
    FileBytes bytes_;
    std::optional<picture::PictureError> error_;
};

// Whether a file met in a directory is to be decoded: one whose first bytes are a picture's,
// a PDF's or an SVG's.
// A file that cannot be read, or is no longer a regular file, is decoded all the same, so
// that the reason is reported. Opened without waiting: a FIFO put in its place must not
// block the run.
bool LooksLikePicture(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return true;
    struct stat st {};
    std::uint8_t head[std::max(picture::kSignatureBytes, picture::kDocumentSignatureBytes)];
    ssize_t got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            got = ::read(fd, head, sizeof head);
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    const std::span<const std::uint8_t> bytes(head,
                                              static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    return got < 0 ||
           picture::HasPictureSignature(
               bytes.first(std::min(bytes.size(), picture::kSignatureBytes))) ||
           picture::DocumentKindOf(bytes) != picture::DocumentKind::None;
}

FileOutcome FailedFile(const std::string& file, const picture::PictureError& error) {
    FileOutcome outcome;
    outcome.File = file;
    outcome.Error = FileFailure(error);
    return outcome;
}

// An entry once its worker is done with it: a file's report is written by the worker, so that
// only the copying to stdout and stderr waits for the files before it.
struct Finished {
    BatchEntry Entry;
    bool Skipped = false;  // a file found in a directory that is no picture
    BatchOutcome Verdict = BatchOutcome::Failed;
    std::string Out, Err;
    std::vector<HeldPart> Held;  // with --join, its Structured Append symbols
};

class Batch {
public:
    Batch(const Options& options, FileList& files, const ReportWriter& report, bool showProgress)
        : options_(options),
          files_(files),
          report_(report),
          workers_(options.Jobs ? *options.Jobs : UsableCores()),
          escapeErr_(EscapingFor(options.Escape).Err),
          budget_(options.MemoryLimit ? *options.MemoryLimit : DefaultMemoryLimit()),
          window_(kWindowPerWorker * workers_),
          progress_(showProgress, options.Progress == Options::ProgressLine::On) {
        if (!options.AnnotateDir.empty()) files_.SetOutputDirectory(options.AnnotateDir, &inputs_);
    }

    // `counter`: the same batch again, to count ahead of the workers for the progress line.
    BatchOutcome Run(std::optional<FileList> counter) {
        std::jthread counting;
        if (counter) {
            counter->SetOutputDirectory(options_.AnnotateDir, nullptr);
            counting =
                std::jthread([this, list = std::move(*counter)](std::stop_token stop) mutable {
                    std::size_t files = 0;
                    while (!stop.stop_requested()) {
                        const auto entry = list.Next();
                        if (!entry) {
                            progress_.Counted(files, true);
                            return;
                        }
                        if (entry->What == BatchEntry::Kind::File)
                            progress_.Counted(++files, false);
                    }
                });
        }
        {
            // A worker starts when the one before it has taken a file, so that a single file
            // starts one thread more, not one for each core.
            std::vector<std::jthread> threads;
            threads.emplace_back([this] { Work(); });
            while (threads.size() < workers_) {
                std::unique_lock lock(spawnLock_);
                spawnWanted_.wait(lock, [&] { return spawnDone_ || wanted_ > threads.size(); });
                if (spawnDone_) break;
                const std::size_t target = std::min(wanted_, workers_);
                lock.unlock();
                while (threads.size() < target)
                    threads.emplace_back([this] { Work(); });
            }
        }
        counting.request_stop();
        if (options_.Join) {
            std::string out, err;
            if (!joined_.Write(ReportStyleFor(options_), out, err)) failed_ = true;
            progress_.Write(out, err);
        }
        progress_.Finish();
        if (failed_ || reportedFiles_ == 0) return BatchOutcome::Failed;
        if (nothingFound_ == reportedFiles_) return BatchOutcome::NothingFound;
        // A picture with nothing in it, beside others read: not every FILE was decoded.
        return nothingFound_ == 0 ? BatchOutcome::Decoded : BatchOutcome::Failed;
    }

private:
    void Work() {
        // A worker ends only when no file is left for it or the output is gone: none is wanted.
        const decoder::ScopeGuard stopStarting([this] {
            const std::scoped_lock lock(spawnLock_);
            spawnDone_ = true;
            spawnWanted_.notify_one();
        });
        FileDecoder decoder(options_);
        std::ostringstream out, err;
        for (;;) {
            std::size_t sequence = 0;
            BatchEntry entry;
            {
                const std::scoped_lock take(takeLock_);
                // No file is taken once standard output is gone: its report would be lost.
                const auto outputGone = [] { return Output() != OutputState::Open; };
                if (exhausted_ || outputGone()) return;
                sequence = taken_;
                const auto inWindow = [&] { return sequence < reported_ + window_.size(); };
                if (!inWindow()) {
                    std::unique_lock lock(reportLock_);
                    windowOpen_.wait(lock, [&] { return inWindow() || outputGone(); });
                    if (outputGone()) return;
                }
                std::optional<BatchEntry> next = files_.Next();
                if (!next) {
                    exhausted_ = true;
                    progress_.Taken(filesTaken_, true);
                    return;
                }
                entry = std::move(*next);
                ++taken_;
                {
                    const std::scoped_lock lock(spawnLock_);
                    wanted_ = std::max(wanted_, taken_ + 1);
                }
                spawnWanted_.notify_one();
                if (entry.What == BatchEntry::Kind::File) progress_.Taken(++filesTaken_, false);
            }
            Finished finished = Process(std::move(entry), decoder, out, err);
            {
                const std::scoped_lock lock(reportLock_);
                window_[sequence % window_.size()] = std::move(finished);
                for (auto* slot = &window_[reported_ % window_.size()]; *slot;
                     slot = &window_[reported_ % window_.size()]) {
                    Report(**slot);
                    slot->reset();
                    ++reported_;
                }
            }
            // Only a worker that took an entry past the window waits, and only one can.
            windowOpen_.notify_one();
        }
    }

    Finished Process(BatchEntry entry, FileDecoder& decoder, std::ostringstream& out,
                     std::ostringstream& err) {
        Finished finished;
        finished.Entry = std::move(entry);
        const BatchEntry& e = finished.Entry;
        if (e.What != BatchEntry::Kind::File) return finished;
        if (e.Found && !LooksLikePicture(e.Path)) {
            finished.Skipped = true;
            return finished;
        }
        const FileOutcome outcome = Decode(e.Path, e.Found, decoder);
        finished.Verdict = VerdictOn(outcome);
        out.str({});
        err.str({});
        report_(outcome, out, err);
        if (options_.Join) finished.Held = PartsOf(outcome);
        finished.Out = out.view();
        finished.Err = err.view();
        return finished;
    }

    BatchOutcome VerdictOn(const FileOutcome& outcome) const {
        // An annotated picture asked for and not written is output lost.
        if (outcome.AnnotationError) return BatchOutcome::Failed;
        if (outcome.NothingFound) return BatchOutcome::NothingFound;
        return (options_.Strict ? outcome.Trusted() : outcome.Intact()) ? BatchOutcome::Decoded
                                                                        : BatchOutcome::Failed;
    }

    FileOutcome Decode(const std::string& file, bool found, FileDecoder& decoder) {
        JobInput input;
        input.Found = found;
        input.Budget = &budget_;
        input.Inputs = &inputs_;
        if (file == "-") {
            if (options_.FilesFrom == "-") {
                return FailedFile(file,
                                  picture::PictureError("standard input is the list of files"));
            }
            try {
                input.Stdin = stdin_.Bytes(budget_);
            } catch (const picture::PictureError& error) {
                // Standard input leads its reason, in either language.
                static constexpr const char* kOnStdin = "standard input: %1";
                FileOutcome outcome = FailedFile(file, error);
                outcome.Error->Detail = decoder::FillIn(
                    kOnStdin, std::array<std::string_view, 1>{outcome.Error->Detail});
                outcome.Error->Shown = Tr("File", kOnStdin, {*outcome.Error->Shown});
                return outcome;
            }
        }
        // Named as its report names it, should Qt end the process while it is read.
        const std::string shown = escapeErr_ ? EscapeControls(file) : file;
        const picture::ReadingFile reading(shown);
        return decoder.Decode(file, input);
    }

    // In report order, under the report lock.
    void Report(Finished& finished) {
        const BatchEntry& e = finished.Entry;
        switch (e.What) {
            case BatchEntry::Kind::File:
                if (finished.Skipped) {
                    progress_.Skipped();
                    return;
                }
                if (e.Found) ++picturesInDirectory_;
                ++reportedFiles_;
                failed_ = failed_ || finished.Verdict == BatchOutcome::Failed;
                if (finished.Verdict == BatchOutcome::NothingFound) ++nothingFound_;
                progress_.Write(finished.Out, finished.Err);
                progress_.Reported();
                joined_.Add(std::move(finished.Held));
                return;
            case BatchEntry::Kind::DirectoryEnd:
                if (picturesInDirectory_ == 0)
                    Problem(e.Path, Tr("Batch", "no picture in the directory"));
                picturesInDirectory_ = 0;
                return;
            case BatchEntry::Kind::Problem:
                Problem(e.Path, e.Message);
                return;
        }
    }

    void Problem(const std::string& path, const std::string& message) {
        failed_ = true;
        const std::string where =
            path.empty() ? "" : (escapeErr_ ? EscapeControls(path) : path) + ": ";
        progress_.Write("", "velmira-decode: " + where + message + "\n");
    }

    const Options& options_;
    FileList& files_;
    const ReportWriter& report_;
    const std::size_t workers_;
    const bool escapeErr_;  // names in messages shown with their control characters escaped
    MemoryBudget budget_;   // for the files in flight on all workers, and standard input
    StandardInput stdin_;
    InputSet inputs_;  // what no annotation may replace

    std::mutex spawnLock_;  // the workers asked for
    std::condition_variable spawnWanted_;
    std::size_t wanted_ = 1;  // a file taken asks for one worker more
    bool spawnDone_ = false;  // a worker has ended: no more are started
    std::mutex takeLock_;     // taking the next entry from files_
    std::size_t taken_ = 0;
    std::size_t filesTaken_ = 0;
    bool exhausted_ = false;

    std::mutex reportLock_;  // the window, the report and the progress line
    std::condition_variable windowOpen_;
    std::vector<std::optional<Finished>> window_;  // entry `sequence` at sequence mod its size
    std::atomic<std::size_t> reported_{0};         // also read, without the lock, by the taker
    std::size_t picturesInDirectory_ = 0;
    std::size_t reportedFiles_ = 0;
    bool failed_ = false;           // a file failed, or a directory, the list or the output did
    std::size_t nothingFound_ = 0;  // files that held nothing that could be taken for a symbol
    ProgressLine progress_;
    MessageJoin joined_;  // with --join, the parts reported so far
};

}  // namespace

std::variant<BatchOutcome, UsageError> RunBatch(const Options& options,
                                                const ReportWriter& report) {
    auto opened = OpenList(options);
    if (auto* usage = std::get_if<UsageError>(&opened)) return *usage;
    const FileHandle list = std::move(std::get<FileHandle>(opened));
    const char separator = options.NullSeparated ? '\0' : '\n';
    const std::string listName = options.FilesFrom.value_or("");
    FileList files(options.Files, list.get(), separator, listName);
    const bool showProgress =
        !options.Quiet &&
        (options.Progress == Options::ProgressLine::On ||
         (options.Progress == Options::ProgressLine::Auto && ::isatty(STDERR_FILENO) == 1));
    SetProgressShown(showProgress);

    Batch batch(options, files, report, showProgress);
    // A second reading of the same batch counts it for the progress line. A list that cannot be
    // read twice (standard input, a pipe) is counted only as the workers take it.
    FileHandle again(nullptr, &KeepOpen);
    if (showProgress && list && IsRegularFile(list.get())) {
        again = FileHandle(std::fopen(options.FilesFrom->c_str(), "rb"), &std::fclose);
    }
    const BatchOutcome outcome =
        showProgress && (!list || again)
            ? batch.Run(FileList(options.Files, again.get(), separator, listName))
            : batch.Run(std::nullopt);
    // What the files before it gave is reported; the list that could not be read to its end
    // is the run's usage error.
    if (files.Refused()) return UsageError{*files.Refused()};
    return outcome;
}

}  // namespace velmira::cli

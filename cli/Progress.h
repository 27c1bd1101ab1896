#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace velmira::cli {

// The text of the progress line: "velmira-decode: 1200/5000 pictures, 2400/s, 0:02 left".
// While the total is not yet known it reads "1200/3000+ pictures, 2400/s".
std::string ProgressText(std::size_t done, std::size_t total, bool totalKnown, double seconds);

// One line on standard error that tells how far a batch has come, redrawn in place at most
// ten times a second and cleared at the end. Report output passes through Write, which takes
// the line away while text goes to the terminal and puts it back after; once standard output
// is gone the line is cleared for good and nothing more is written. Counted and Taken may be
// called from any thread; the rest run under the caller's report lock.
class ProgressLine {
public:
    // `shown`: whether to draw at all. `alwaysDraw`: even for a batch of one file.
    ProgressLine(bool shown, bool alwaysDraw);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // From the thread that counts the batch ahead: `files` so far, `all` when that is all.
    void Counted(std::size_t files, bool all);
    // Entries handed to the workers so far; `all` once the batch has no more.
    void Taken(std::size_t files, bool all);
    // A file found in a directory that was no picture: it leaves the total.
    void Skipped();
    // One file reported; redraws when the last drawing is 100 ms old.
    void Reported();
    // Writes a file's report, the line taken away around it where it would be in the way.
    void Write(std::string_view out, std::string_view err);
    // Clears the line for good.
    void Finish();

private:
    using Clock = std::chrono::steady_clock;
    void Draw();
    void Erase();

    bool shown_;
    bool alwaysDraw_;
    bool stdoutIsTerminal_;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
    bool drawnAll_ = false;  // the line drawn last showed the batch's whole size
    std::string text_;       // what is on the line now; empty when nothing is
    std::atomic<std::size_t> counted_{0};
    std::atomic<bool> countedAll_{false};
    std::atomic<std::size_t> taken_{0};
    std::atomic<bool> takenAll_{false};
    std::size_t skipped_ = 0;
    std::size_t done_ = 0;
};

}  // namespace velmira::cli

#include "cli/Progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "cli/Messages.h"
#include "cli/StandardStreams.h"

namespace velmira::cli {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);  // ten times a second at most

std::string Duration(double seconds) {
    const auto whole = static_cast<long long>(std::ceil(seconds));
    const long long h = whole / 3600, m = whole / 60 % 60, s = whole % 60;
    char text[32];
    if (h > 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", h, m, s);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", m, s);
    }
    return text;
}

}  // namespace

std::string ProgressText(std::size_t done, std::size_t total, bool totalKnown, double seconds) {
    std::string text = "velmira-decode: " +
                       Tr("Progress", "%1/%2 pictures",
                          {std::to_string(done), std::to_string(total) + (totalKnown ? "" : "+")});
    if (done == 0 || seconds <= 0) return text;
    const double rate = static_cast<double>(done) / seconds;
    text += ", " + std::to_string(std::lround(rate)) + "/s";
    if (totalKnown && total >= done) {
        text +=
            ", " + Tr("Progress", "%1 left", {Duration(static_cast<double>(total - done) / rate)});
    }
    return text;
}

ProgressLine::ProgressLine(bool shown, bool alwaysDraw)
    : shown_(shown),
      alwaysDraw_(alwaysDraw),
      stdoutIsTerminal_(::isatty(STDOUT_FILENO) == 1),
      start_(Clock::now()),
      lastDrawn_(start_ - kRedrawEvery) {}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Counted(std::size_t files, bool all) {
    counted_ = files;
    countedAll_ = all;
}

void ProgressLine::Taken(std::size_t files, bool all) {
    taken_ = files;
    takenAll_ = all;
}

void ProgressLine::Skipped() {
    ++skipped_;
}

void ProgressLine::Reported() {
    ++done_;
    if (!shown_ || Output() != OutputState::Open) return;
    const Clock::time_point now = Clock::now();
    // The count made ahead is the total until the workers have taken the whole batch.
    const bool all = takenAll_ || countedAll_;
    // The batch's size, once known, is shown at once: a short batch may end within the time
    // between two redraws.
    if (now - lastDrawn_ < kRedrawEvery && (!all || drawnAll_)) return;
    const std::size_t seen = takenAll_ ? taken_.load() : std::max(counted_.load(), taken_.load());
    const std::size_t total = seen - std::min(seen, skipped_);
    // A report that draws nothing leaves the next one free to draw.
    if (total <= 1 && !alwaysDraw_) return;
    lastDrawn_ = now;
    drawnAll_ = all;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    text_ = ProgressText(done_, std::max(total, done_), all, seconds);
    Draw();
}

void ProgressLine::Write(std::string_view out, std::string_view err) {
    // Once standard output is gone the batch stops, and nothing more is said of its files.
    if (Output() != OutputState::Open) return;
    const bool inTheWay = !text_.empty() && (!err.empty() || (stdoutIsTerminal_ && !out.empty()));
    if (inTheWay) Erase();
    // Each file's report leaves at once, so that a reader of a pipe sees it as it is done.
    if (!out.empty() && WriteOut(out) != OutputState::Open) {
        Finish();
        return;
    }
    if (!err.empty()) WriteErr(err);
    if (inTheWay) Draw();
}

void ProgressLine::Finish() {
    if (text_.empty()) return;
    Erase();
    text_.clear();
}

// Back to the line's start, the text, and the rest of the line cleared of a longer one before.
void ProgressLine::Draw() {
    DrawOnErr("\r" + text_ + "\x1b[K");
}

void ProgressLine::Erase() {
    DrawOnErr("\r\x1b[K");
}

}  // namespace velmira::cli

#pragma once

namespace velmira::cli {

// Blocks SIGINT and SIGTERM in the calling thread, and so in every thread it starts after,
// and starts a thread that waits for them with sigwait. On either it removes the temporary
// files being written, clears the progress line when one may be shown, and ends the process
// with status 128 + the signal's number (130 for SIGINT, 143 for SIGTERM). Call it first in
// main, before any other thread exists.
void WatchInterrupts();

// Whether the progress line may be on standard error, to be cleared on an interrupt.
void SetProgressShown(bool shown);

}  // namespace velmira::cli

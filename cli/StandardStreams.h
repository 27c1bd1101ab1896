#pragma once

#include <string>
#include <string_view>

namespace velmira::cli {

// Standard input, output and error as the reader uses them: every write checked, a closed
// pipe met as EPIPE rather than as a sudden death, and a stream closed by the caller never
// lent to a file the run opens.

// First thing in main. A standard stream that the caller closed (`<&-`, `>&-`) is held by
// /dev/null opened the other way round, so that reading or writing it still fails as on a
// closed stream but no file opened later takes its number. SIGPIPE is ignored, so that a
// closed pipe on stdout is seen as EPIPE and the progress line can still be cleared;
// FinishOutput gives the signal back when the caller had left it at its default action.
void PrepareStandardStreams();

// Whether standard input was closed when the program started.
bool StandardInputWasClosed();

// How writing to standard output has gone so far.
enum class OutputState {
    Open,    // every write reached it
    Closed,  // the reader of a pipe has gone (EPIPE): stop without a word
    Failed,  // a write failed otherwise (a full disk, an I/O error); FailureText says why
};

// Writes all of `text` on standard output, unless an earlier write already failed. Returns
// the state after it. Callers serialise their writes; the state may be read from any thread.
OutputState WriteOut(std::string_view text);
OutputState Output();
// "velmira-decode: standard output: No space left on device" and a newline, for Failed.
std::string FailureText();

// Writes all of `text` on standard error; false when it could not. Nobody can be told then,
// but the exit status can still say that something was lost.
bool WriteErr(std::string_view text);
// Writes the progress line's text on standard error: a drawing that fails loses no report.
void DrawOnErr(std::string_view text);

// Closes standard output and checks that what was written reached it, then turns the exit
// status into the final one: 1 when output failed (the reason written on standard error) or
// was closed. When the pipe was closed and the caller had left SIGPIPE at its default
// action, the process ends by SIGPIPE instead, as it would have at the write itself.
int FinishOutput(int status);

}  // namespace velmira::cli

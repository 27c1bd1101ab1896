#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/FileJob.h"
#include "cli/Options.h"

namespace velmira::cli {

// `text` as a terminal may show it: C0 and C1 controls and DEL as escapes (\n, \t, \r, \x1b,
// \x7f, \u009b), a byte that is no part of well-formed UTF-8 as \xHH, and the backslash as \\,
// so that no symbol or file name can move the cursor, set a title or clear the screen.
std::string EscapeControls(std::string_view text);

// Which of the streams get their texts and names escaped: those that are terminals, or both
// when `forced` (--escape). A pipe or a file gets the bytes as they are.
struct Escaping {
    bool Out = false;
    bool Err = false;
};
Escaping EscapingFor(bool forced);

// The name of the status in JSON and in --explain: "decoded", "unsupported-mode", "rejected",
// "error".
std::string_view StatusName(FileStatus status);

// How each file's report is written, as the command line and the terminals chose.
struct ReportStyle {
    OutputFormat Format = OutputFormat::Plain;
    Escaping Escaped;
    bool Quiet = false;         // -q: no warnings
    bool WithFilename = false;  // -H: each line of text led by "FILE: "
    bool Join = false;          // --join: a Structured Append symbol's text waits for its message
    bool NullEnded = false;     // --raw with --null: each symbol's bytes followed by NUL
    bool SeveralFiles =
        false;  // more than one FILE may be read: several FILEs, a directory, a LIST
};
ReportStyle ReportStyleFor(const Options& options);

// Where a report's lines come from: the FILE as named or found, then ":PAGE" for a page of a
// document; its control characters escaped when `escaped`.
std::string PlaceOf(const FileOutcome& outcome, bool escaped,
                    std::optional<int> page = std::nullopt);

// Writes the report of one file in the style's format: PlainReport, JsonReport,
// ExplainReport (its problems on `err` besides), or the raw bytes of PlainReport.
void WriteReport(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
                 std::ostream& err);

}  // namespace velmira::cli

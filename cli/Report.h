#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "cli/FileJob.h"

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

// One line of JSON for the outcome (without the newline), UTF-8 characters as they are. A
// file name that is not well-formed UTF-8 is also given as its bytes, in "fileBytes".
std::string FormatJson(const FileOutcome& outcome);

// Plain report: the decoded text and a newline on `out`; a rejection as "FILE: TITLE: MESSAGE"
// and a failure as "FILE: error: KIND: DETAIL" on `err`.
// A read that is not intact adds "FILE: warning: ..." on `err`.
void WritePlain(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out,
                std::ostream& err);

// --explain: a short report for a person, on `out`: version, level, mask, both format copies,
// each block's state, the segments and the result.
void WriteExplained(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out);

}  // namespace velmira::cli

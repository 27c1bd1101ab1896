#include "cli/Report.h"

#include <unistd.h>

#include <algorithm>

#include "cli/ExplainReport.h"
#include "cli/JsonReport.h"
#include "cli/PlainReport.h"
#include "decoder/ByteEncoding.h"

namespace velmira::cli {

std::string_view StatusName(FileStatus status) {
    switch (status) {
        case FileStatus::Decoded:
            return "decoded";
        case FileStatus::UnsupportedMode:
            return "unsupported-mode";
        case FileStatus::Rejected:
            return "rejected";
        case FileStatus::Error:
            return "error";
    }
    return "error";
}

std::string EscapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    const auto escape = [&](std::string_view lead, unsigned code) {
        shown.append(lead);
        shown += kHex[code >> 4 & 0xF];
        shown += kHex[code & 0xF];
    };
    while (!text.empty()) {
        const decoder::Utf8Sequence s = decoder::Utf8SequenceAt(text);
        const char32_t c = s.CodePoint;
        if (s.Length == 0) {
            escape("\\x", static_cast<unsigned char>(text.front()));
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\\') {
            shown += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            escape("\\x", c);
        } else if (c >= 0x80 && c <= 0x9F) {
            // C1 controls: U+009B alone is CSI to some terminals.
            escape("\\u00", c);
        } else {
            shown.append(text.substr(0, s.Length));
        }
        text.remove_prefix(std::max<std::size_t>(s.Length, 1));
    }
    return shown;
}

Escaping EscapingFor(bool forced) {
    return {forced || ::isatty(STDOUT_FILENO) == 1, forced || ::isatty(STDERR_FILENO) == 1};
}

void WriteReport(OutputFormat format, const FileOutcome& outcome, const Escaping& escaping,
                 std::ostream& out, std::ostream& err) {
    switch (format) {
        case OutputFormat::Plain:
            WritePlain(outcome, escaping, out, err);
            return;
        case OutputFormat::Json:
            out << FormatJson(outcome) << '\n';
            return;
        case OutputFormat::Explain:
            WriteExplained(outcome, escaping, out);
            return;
    }
}

}  // namespace velmira::cli

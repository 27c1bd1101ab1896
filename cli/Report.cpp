#include "cli/Report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "cli/ExplainReport.h"
#include "cli/JsonReport.h"
#include "cli/PlainReport.h"
#include "decoder/decode/ByteEncoding.h"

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

ReportStyle ReportStyleFor(const Options& options) {
    ReportStyle style;
    style.Format = options.Format;
    style.Escaped = EscapingFor(options.Escape);
    style.Quiet = options.Quiet;
    style.WithFilename = options.WithFilename;
    style.Join = options.Join;
    style.NullEnded = options.NullSeparated;
    style.SeveralFiles =
        options.Files.size() > 1 || options.FilesFrom ||
        std::ranges::any_of(options.Files, [](const std::string& file) {
            struct stat st {};
            return file != "-" && ::stat(file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        });
    return style;
}

std::string PlaceOf(const FileOutcome& outcome, bool escaped, std::optional<int> page) {
    std::string place = escaped ? EscapeControls(outcome.File) : outcome.File;
    if (page) place += ":" + std::to_string(*page);
    return place;
}

void WriteReport(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
                 std::ostream& err) {
    switch (style.Format) {
        case OutputFormat::Plain:
            WritePlain(style, outcome, out, err);
            return;
        case OutputFormat::Json:
            out << FormatJson(outcome) << '\n';
            return;
        case OutputFormat::Explain:
            WriteExplained(outcome, style.Escaped, out);
            WriteProblems(style, outcome, err);
            return;
        case OutputFormat::Raw:
            WriteRaw(style, outcome, out, err);
            return;
    }
}

}  // namespace velmira::cli

#include "cli/PlainReport.h"

#include <optional>
#include <string>
#include <string_view>

#include "cli/Messages.h"

namespace velmira::cli {

namespace {

// The warning for a read that is not intact, or none.
std::optional<std::string> IntegrityWarning(const decoder::IntegrityReport& r) {
    if (r.Intact) return std::nullopt;
    const std::string damaged = r.DamagedCodewords ? std::to_string(*r.DamagedCodewords) : "";
    const std::string all = std::to_string(r.Codewords);
    // The first format copy misread: the blocks were checked under the format correction
    // takes, so what they say holds for a read with --correct.
    if (r.FormatCorrectable) {
        if (!r.DamagedCodewords) {
            return Tr("Report",
                      "the format information is damaged, and the symbol is damaged beyond "
                      "correction");
        }
        if (r.FormatCorrected) {
            return r.Corrected > 0
                       ? Tr("Report",
                            "the format information and %1 of %2 codewords damaged and corrected",
                            {damaged, all})
                       : Tr("Report", "the format information is damaged and corrected");
        }
        if (*r.DamagedCodewords == 0) {
            return Tr("Report",
                      "the format information is damaged; the text may be wrong; --correct "
                      "reads it");
        }
        return Tr("Report",
                  "the format information and %1 of %2 codewords damaged (correctable); the "
                  "text may be wrong; --correct reads it corrected",
                  {damaged, all});
    }
    if (!r.DamagedCodewords) return Tr("Report", "damaged beyond correction");
    if (r.Corrected > 0) {
        return Tr("Report", "%1 of %2 codewords damaged and corrected", {damaged, all});
    }
    if (*r.DamagedCodewords == 0) {
        return Tr("Report", "the format information is damaged; the text may be wrong");
    }
    return Tr("Report",
              "%1 of %2 codewords damaged (correctable); the text may be wrong; --correct reads "
              "it corrected",
              {damaged, all});
}

// The decoder's size rejections in English words, which the translation turns back into the
// designed Japanese.
struct RejectionWords {
    std::string_view Designed;
    const char* English;
};
constexpr RejectionWords kRejectionWords[] = {
    {"形状異常", "abnormal shape"},
    {"縦横のサイズが異なります", "the width and the height differ"},
    {"サイズ異常", "abnormal size"},
    {"モジュール数が異常です", "the number of modules is abnormal"},
    {"サイズが大きすぎます", "the size is too large"},
};

std::string RejectionText(const std::string& designed) {
    for (const RejectionWords& words : kRejectionWords) {
        if (words.Designed == designed) return Tr("Rejection", words.English);
    }
    return designed;
}

}  // namespace

std::string PersonMessage(const std::string& message) {
    static constexpr const char* kMessages[] = {
        "no QR Code symbol found",
        "a QR Code symbol was found but its data cannot be decoded",
        "a QR Code symbol was found but it is damaged; --correct may read it",
        "a QR Code symbol was found but it is damaged beyond correction",
    };
    for (const char* english : kMessages) {
        if (message == english) return Tr("Report", english);
    }
    return message;
}

namespace {

// What a person is told of a failure: in their words when there are some (not under
// --classic, which reports the decoder's error as it is), else the kind and the reason; the
// stage only for --explain.
std::string FailureText(const Failure& error, bool explain, const Escaping& escaping) {
    const auto shown = [&](std::string_view text) {
        return escaping.Err ? EscapeControls(text) : std::string(text);
    };
    const std::string kindAndDetail =
        error.Kind + ": " + shown(explain ? error.ShownDetail() : std::string(error.Reason()));
    if (error.Message && error.MessageFirst) {
        const std::string said = PersonMessage(*error.Message);
        return explain ? said + " (" + kindAndDetail + ")" : said;
    }
    // A file that cannot be read says so in its reason; its kind adds nothing.
    if (error.Kind == "file" && !explain) return shown(error.Reason());
    return kindAndDetail;
}

// Under --join a part of a Structured Append message is printed with its message, not alone.
bool WaitsForItsMessage(const ReportStyle& style, const SymbolOutcome& symbol) {
    return style.Join && symbol.Append;
}

}  // namespace

void WriteProblems(const ReportStyle& style, const FileOutcome& outcome, std::ostream& err) {
    // A document's warning names the page of its symbol; its failure, the file.
    const auto leadOf = [&](std::optional<int> page) {
        return "velmira-decode: " + PlaceOf(outcome, style.Escaped.Err, page) + ": ";
    };
    const std::string lead = leadOf(std::nullopt);
    const auto forErr = [&](const std::string& text) {
        return style.Escaped.Err ? EscapeControls(text) : text;
    };
    const bool explain = style.Format == OutputFormat::Explain;
    // A part of a Structured Append message says which; under --join its message does.
    if (!style.Quiet && !style.Join) {
        for (std::size_t k = 0; k < outcome.Symbols.size(); ++k) {
            const auto& append = outcome.Symbols[k].Append;
            if (!append) continue;
            const std::string part =
                Tr("Report", "part %1 of %2 of a Structured Append message (parity %3)",
                   {std::to_string(append->Index), std::to_string(append->Count),
                    std::to_string(append->Parity)});
            err << leadOf(outcome.Symbols[k].Page)
                << (outcome.Symbols.size() > 1
                        ? Tr("Report", "symbol %1: %2", {std::to_string(k + 1), part})
                        : part)
                << '\n';
        }
    }
    if (!style.Quiet) {
        if (outcome.Symbols.size() > 1) {
            for (std::size_t k = 0; k < outcome.Symbols.size(); ++k) {
                if (const auto warning = IntegrityWarning(outcome.Symbols[k].Integrity)) {
                    err << leadOf(outcome.Symbols[k].Page)
                        << Tr("Report", "symbol %1: warning: %2", {std::to_string(k + 1), *warning})
                        << '\n';
                }
            }
        } else if (outcome.Integrity && !(outcome.Error && outcome.State)) {
            // A read left unverified is told of by its failure, and its text is not printed.
            if (const auto warning = IntegrityWarning(*outcome.Integrity)) {
                err << leadOf(outcome.Symbols.empty() ? std::nullopt : outcome.Symbols.front().Page)
                    << Tr("Report", "warning: %1", {*warning}) << '\n';
            }
        }
    }
    if (outcome.AnnotationError) {
        err << lead
            << Tr("Report", "cannot write the annotated picture: %1",
                  {forErr(outcome.AnnotationErrorShown)})
            << '\n';
    }
    if (!outcome.Symbols.empty() || outcome.Text) return;
    if (outcome.Rejected) {
        err << lead << forErr(RejectionText(outcome.Rejected->Title)) << ": "
            << forErr(RejectionText(outcome.Rejected->Text)) << '\n';
    } else if (outcome.Error) {
        err << lead << FailureText(*outcome.Error, explain, style.Escaped) << '\n';
    }
}

void WritePlain(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
                std::ostream& err) {
    WriteProblems(style, outcome, err);
    // With -H each line is led by its file, and a document's by "FILE:PAGE".
    const auto lead = [&](std::optional<int> page) {
        return style.WithFilename ? PlaceOf(outcome, style.Escaped.Out, page) + ": "
                                  : std::string();
    };
    // The newline after each text is the report's own, and stays one.
    const auto line = [&](const std::string& text, std::optional<int> page) {
        out << lead(page) << (style.Escaped.Out ? EscapeControls(text) : text) << '\n';
    };
    if (outcome.Symbols.size() > 1 || (style.Join && !outcome.Symbols.empty())) {
        for (const SymbolOutcome& s : outcome.Symbols) {
            if (!WaitsForItsMessage(style, s)) line(s.Text, s.Page);
        }
    } else if (outcome.Text) {
        line(*outcome.Text, outcome.Symbols.empty() ? std::nullopt : outcome.Symbols.front().Page);
    }
}

void WriteRaw(const ReportStyle& style, const FileOutcome& outcome, std::ostream& out,
              std::ostream& err) {
    WriteProblems(style, outcome, err);
    // A symbol's bytes alone, as stored, when they are all the run writes; else each ends in
    // a newline, as zbarimg writes them, or in NUL for data that may hold newlines.
    const bool ended = style.NullEnded || style.SeveralFiles || outcome.Symbols.size() > 1;
    const auto write = [&](const std::vector<decoder::SegmentRecord>& segments) {
        for (const decoder::SegmentRecord& s : segments)
            out << s.Bytes;
        if (ended) out << (style.NullEnded ? '\0' : '\n');
    };
    if (!outcome.Symbols.empty()) {
        for (const SymbolOutcome& s : outcome.Symbols) {
            if (!WaitsForItsMessage(style, s)) write(s.Segments);
        }
    } else if (outcome.Text) {
        write(outcome.Segments);
    }
}

}  // namespace velmira::cli

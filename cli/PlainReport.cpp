#include "cli/PlainReport.h"

#include <optional>
#include <string>

namespace velmira::cli {

namespace {

// The warning for a read that is not intact, or none.
std::optional<std::string> IntegrityWarning(const decoder::IntegrityReport& r) {
    if (r.Intact) return std::nullopt;
    const std::string share = r.DamagedCodewords ? std::to_string(*r.DamagedCodewords) + " of " +
                                                       std::to_string(r.Codewords) + " codewords"
                                                 : std::string();
    // The first format copy misread: the blocks were checked under the format correction
    // takes, so what they say holds for a read with --correct.
    if (r.FormatCorrectable) {
        if (!r.DamagedCodewords) {
            return std::string(
                "the format information is damaged, and the symbol is damaged beyond "
                "correction");
        }
        if (r.FormatCorrected) {
            return r.Corrected > 0
                       ? "the format information and " + share + " damaged and corrected"
                       : std::string("the format information is damaged and corrected");
        }
        if (*r.DamagedCodewords == 0) {
            return std::string(
                "the format information is damaged; the text may be wrong; --correct reads it");
        }
        return "the format information and " + share +
               " damaged (correctable); the text may be wrong; --correct reads it corrected";
    }
    if (!r.DamagedCodewords) return "damaged beyond correction";
    if (r.Corrected > 0) return share + " damaged and corrected";
    if (*r.DamagedCodewords == 0) {
        return "the format information is damaged; the text may be wrong";
    }
    return share + " damaged (correctable); the text may be wrong; --correct reads it corrected";
}

// "page 3: " for a document's symbol, nothing for a picture's. A line of text carries its
// page in SymbolOutcome::Page for a prefix to show it.
std::string PageOf(const SymbolOutcome& s) {
    return s.Page ? "page " + std::to_string(*s.Page) + ": " : std::string();
}

std::optional<std::string> IntegrityWarning(const FileOutcome& outcome) {
    if (!outcome.Integrity) return std::nullopt;
    return IntegrityWarning(*outcome.Integrity);
}

}  // namespace

void WritePlain(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out,
                std::ostream& err) {
    const auto forErr = [&](const std::string& text) {
        return escaping.Err ? EscapeControls(text) : text;
    };
    const std::string file = forErr(outcome.File);
    const auto annotationError = [&] {
        if (outcome.AnnotationError) {
            err << file << ": error: annotate: " << forErr(*outcome.AnnotationError) << '\n';
        }
    };
    // Several symbols: one line each, in reading order, each warned of on its own.
    if (outcome.Symbols.size() > 1) {
        annotationError();
        for (std::size_t k = 0; k < outcome.Symbols.size(); ++k) {
            const SymbolOutcome& s = outcome.Symbols[k];
            if (const auto warning = IntegrityWarning(s.Integrity)) {
                err << file << ": " << PageOf(s) << "symbol " << k + 1 << ": warning: " << *warning
                    << '\n';
            }
            out << (escaping.Out ? EscapeControls(s.Text) : s.Text) << '\n';
        }
        return;
    }
    if (const auto warning = IntegrityWarning(outcome)) {
        err << file << ": "
            << (outcome.Symbols.empty() ? std::string() : PageOf(outcome.Symbols.front()))
            << "warning: " << *warning << '\n';
    }
    annotationError();
    if (outcome.Text) {
        // The newline after the text is the report's own, and stays one.
        out << (escaping.Out ? EscapeControls(*outcome.Text) : *outcome.Text) << '\n';
    } else if (outcome.Rejected) {
        err << file << ": " << forErr(outcome.Rejected->Title) << ": "
            << forErr(outcome.Rejected->Text) << '\n';
    } else if (outcome.Error && outcome.Error->Message && outcome.Error->MessageFirst) {
        err << file << ": " << *outcome.Error->Message << " (" << outcome.Error->Kind << ": "
            << forErr(outcome.Error->Detail) << ")\n";
    } else if (outcome.Error) {
        err << file << ": error: " << outcome.Error->Kind << ": " << forErr(outcome.Error->Detail)
            << '\n';
    }
}

}  // namespace velmira::cli

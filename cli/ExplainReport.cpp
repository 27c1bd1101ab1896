#include "cli/ExplainReport.h"

#include <string>

namespace velmira::cli {

namespace {

std::string Bits(const std::string& bits) {
    return bits.empty() ? std::string("-") : bits;
}

}  // namespace

void WriteExplained(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out) {
    const auto shown = [&](const std::string& text) {
        return escaping.Out ? EscapeControls(text) : text;
    };
    out << shown(outcome.File) << '\n';
    if (outcome.Symbol) {
        out << "  version " << outcome.Symbol->Version << ", level " << outcome.Symbol->EcLevel
            << ", mask " << outcome.Symbol->MaskPattern << '\n';
    }
    if (const auto& r = outcome.Integrity) {
        const auto copy = [&](const char* name, const decoder::CopyReport& c) {
            out << "  " << name << ": " << Bits(c.First) << (c.FirstValid ? " valid" : " invalid")
                << ", " << Bits(c.Second) << (c.SecondValid ? " valid" : " invalid")
                << (c.Agree ? ", the copies agree" : ", the copies differ") << '\n';
        };
        copy("format", r->Format);
        if (r->FormatCorrectable) {
            out << "  format information: damaged; "
                << (r->FormatCorrected ? "corrected to" : "--correct reads it as") << " level "
                << r->CheckedLevel << ", mask " << r->CheckedMask
                << (r->FormatCorrected ? "" : ", under which the blocks are checked") << '\n';
        }
        if (r->VersionInfo) copy("version information", *r->VersionInfo);
        for (std::size_t b = 0; b < r->Blocks.size(); ++b) {
            const decoder::BlockReport& block = r->Blocks[b];
            out << "  block " << b + 1 << ": " << block.Data << " data + " << block.Ec
                << " ec codewords, ";
            if (!block.Errors) {
                out << "damaged beyond correction\n";
            } else if (*block.Errors == 0) {
                out << "intact\n";
            } else {
                out << *block.Errors << " in error (correctable)\n";
            }
        }
        out << "  " << (r->Intact ? "intact" : "not intact");
        if (r->Corrected > 0) out << ", " << r->Corrected << " codewords corrected";
        out << '\n';
    }
    for (const decoder::SegmentRecord& s : outcome.Segments) {
        if (s.Mode == "unsupported") {
            out << "  segment: unsupported mode " << s.Indicator << " at bit " << s.BitOffset
                << '\n';
        } else {
            out << "  segment: " << s.Mode << ", " << s.Count << " characters at bit "
                << s.BitOffset << ": " << shown(s.Text) << '\n';
        }
    }
    out << "  result: ";
    if (outcome.Text) {
        out << StatusName(outcome.Status) << ": " << shown(*outcome.Text) << '\n';
    } else if (outcome.Rejected) {
        out << "rejected: " << shown(outcome.Rejected->Title) << ": "
            << shown(outcome.Rejected->Text) << '\n';
    } else if (outcome.Error) {
        out << "error: " << outcome.Error->Kind << ": " << shown(outcome.Error->Detail) << '\n';
    }
}

}  // namespace velmira::cli

#include "cli/ExplainReport.h"

#include "cli/PlainReport.h"

#include <cstdio>
#include <functional>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "cli/MemoryBudget.h"

namespace velmira::cli {

namespace {

std::string Bits(const std::string& bits) {
    return bits.empty() ? std::string("-") : bits;
}

std::string Point(const decoder::PicturePoint& p) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << '(' << p.X << ", " << p.Y << ')';
    return text.str();
}

std::string Corners(const decoder::SymbolCorners& corners) {
    std::string text;
    for (const decoder::PicturePoint& p : corners)
        text += (text.empty() ? "" : " ") + Point(p);
    return text;
}

// Where a symbol lies and how it was found, for the line under its version, and its place in
// a Structured Append message. A document's symbol names its page, and the resolution its pixels
// were read at.
std::string Placement(const SymbolOutcome& s) {
    char dpi[32] = "";
    if (s.Dpi) std::snprintf(dpi, sizeof dpi, " at %.0f dpi", *s.Dpi);
    return (s.Page ? "page " + std::to_string(*s.Page) + ", " : std::string()) + "at " +
           Corners(s.Corners) + dpi + ", orientation " + std::to_string(s.Orientation) +
           (s.Mirrored ? ", mirrored" : "") + (s.Reversed ? ", reversed" : ", normal") +
           (s.CutByEdge ? ", cut by the picture's edge" : "") + ", " +
           std::string(decoder::LocatorName(s.Locator)) + " locator" +
           (s.Append ? ", structured append " + std::to_string(s.Append->Index) + " of " +
                           std::to_string(s.Append->Count) + " (parity " +
                           std::to_string(s.Append->Parity) + ")"
                     : std::string());
}

// How a document's page was drawn: whole, and in tiles when it was too large for one render.
std::string Drawn(const picture::PageDrawing& d) {
    char text[160];
    std::snprintf(text, sizeof text, "page %d: drawn whole at %.0f dpi", d.Page, d.Dpi);
    std::string line = text;
    if (d.TileColumns == 0) return line;
    std::snprintf(text, sizeof text, " at %.0f dpi", d.TileDpi);
    return line + ", and in " + std::to_string(d.TileColumns) + " × " + std::to_string(d.TileRows) +
           " overlapping tiles of " + Grouped(static_cast<std::uint64_t>(d.TileWidth)) + " × " +
           Grouped(static_cast<std::uint64_t>(d.TileHeight)) + " px" + text;
}

void WriteIntegrity(const decoder::IntegrityReport& r, const std::string& indent,
                    std::ostream& out) {
    const auto copy = [&](const char* name, const decoder::CopyReport& c) {
        out << indent << name << ": " << Bits(c.First) << (c.FirstValid ? " valid" : " invalid")
            << ", " << Bits(c.Second) << (c.SecondValid ? " valid" : " invalid")
            << (c.Agree ? ", the copies agree" : ", the copies differ") << '\n';
    };
    copy("format", r.Format);
    if (r.FormatCorrectable) {
        out << indent << "format information: damaged; "
            << (r.FormatCorrected ? "corrected to" : "--correct reads it as") << " level "
            << r.CheckedLevel << ", mask " << r.CheckedMask
            << (r.FormatCorrected ? "" : ", under which the blocks are checked") << '\n';
    }
    if (r.VersionInfo) copy("version information", *r.VersionInfo);
    for (std::size_t b = 0; b < r.Blocks.size(); ++b) {
        const decoder::BlockReport& block = r.Blocks[b];
        out << indent << "block " << b + 1 << ": " << block.Data << " data + " << block.Ec
            << " ec codewords, ";
        if (!block.Errors) {
            out << "damaged beyond correction\n";
        } else if (*block.Errors == 0) {
            out << "intact\n";
        } else {
            out << *block.Errors << " in error (correctable)\n";
        }
    }
    out << indent << (r.Intact ? "intact" : "not intact");
    if (r.Corrected > 0) out << ", " << r.Corrected << " codewords corrected";
    out << '\n';
}

void WriteSegments(const std::vector<decoder::SegmentRecord>& segments, const std::string& indent,
                   const std::function<std::string(const std::string&)>& shown, std::ostream& out) {
    for (const decoder::SegmentRecord& s : segments) {
        if (s.Mode == decoder::SegmentMode::Unsupported) {
            out << indent << "segment: unsupported mode " << s.Indicator << " at bit "
                << s.BitOffset << '\n';
        } else {
            out << indent << "segment: " << decoder::SegmentModeName(s.Mode) << ", " << s.Count
                << " characters at bit " << s.BitOffset << ": " << shown(s.Text) << '\n';
        }
    }
}

// "7" for QR Code, "M3" for Micro QR, "R13x77" for rMQR.
std::string VersionOf(const SymbolFacts& symbol) {
    return decoder::VersionName(symbol.Type, symbol.Version, symbol.Width, symbol.Height);
}

}  // namespace

void WriteExplained(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out) {
    const std::function<std::string(const std::string&)> shown = [&](const std::string& text) {
        return escaping.Out ? EscapeControls(text) : text;
    };
    out << shown(outcome.File) << '\n';
    for (const picture::PageDrawing& d : outcome.Drawings)
        out << "  " << Drawn(d) << '\n';
    // Several symbols: each under a heading of its own, its report indented below it.
    if (outcome.Symbols.size() > 1) {
        for (std::size_t k = 0; k < outcome.Symbols.size(); ++k) {
            const SymbolOutcome& s = outcome.Symbols[k];
            out << "  symbol " << k + 1 << " of " << outcome.Symbols.size() << ": version "
                << VersionOf(s.Symbol) << ", level " << decoder::LevelName(s.Symbol.EcLevel)
                << ", mask " << s.Symbol.MaskPattern << '\n';
            out << "    " << Placement(s) << '\n';
            WriteIntegrity(s.Integrity, "    ", out);
            WriteSegments(s.Segments, "    ", shown, out);
            out << "    result: " << StatusName(s.Status) << ": " << shown(s.Text) << '\n';
        }
    } else {
        if (outcome.Symbol) {
            out << "  version " << VersionOf(*outcome.Symbol) << ", level "
                << decoder::LevelName(outcome.Symbol->EcLevel) << ", mask "
                << outcome.Symbol->MaskPattern << '\n';
        }
        if (!outcome.Symbols.empty()) out << "  " << Placement(outcome.Symbols.front()) << '\n';
        if (outcome.Integrity) WriteIntegrity(*outcome.Integrity, "  ", out);
        WriteSegments(outcome.Segments, "  ", shown, out);
    }
    // Where nothing was read, what each locator made of the picture.
    if (outcome.Symbols.empty()) {
        for (const decoder::LocatorTried& t : outcome.Tried) {
            out << "  tried: " << decoder::LocatorName(t.Locator) << " locator: " << t.Outcome
                << '\n';
        }
    }
    for (const decoder::DroppedCandidate& d : outcome.Dropped)
        out << "  dropped: candidate at " << Corners(d.Corners) << ": " << d.Reason << '\n';
    if (outcome.Symbols.size() > 1) return;
    out << "  result: ";
    if (outcome.Text) {
        out << StatusName(outcome.Status) << ": " << shown(*outcome.Text) << '\n';
    } else if (outcome.Rejected) {
        out << "rejected: " << shown(outcome.Rejected->Title) << ": "
            << shown(outcome.Rejected->Text) << '\n';
    } else if (outcome.Error && outcome.Error->Message && outcome.Error->MessageFirst) {
        out << PersonMessage(*outcome.Error->Message) << " (" << outcome.Error->Kind << ": "
            << shown(outcome.Error->ShownDetail()) << ")\n";
    } else if (outcome.Error) {
        out << "error: " << outcome.Error->Kind << ": " << shown(outcome.Error->ShownDetail())
            << '\n';
    }
}

}  // namespace velmira::cli

#include "cli/Report.h"

#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "decoder/ByteEncoding.h"

namespace velmira::cli {

namespace {

using Json = nlohmann::ordered_json;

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

template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// The integrity report holds numbers, booleans and bit strings only, so it is written
// directly: building it as a JSON value would cost more than the check itself.
void AppendCopy(std::string& out, const decoder::CopyReport& copy) {
    out += R"({"first":")" + copy.First + R"(","second":")" + copy.Second + R"(","firstValid":)" +
           (copy.FirstValid ? "true" : "false") + R"(,"secondValid":)" +
           (copy.SecondValid ? "true" : "false") + R"(,"agree":)" +
           (copy.Agree ? "true" : "false") + "}";
}

template <typename T>
std::string NumberOrNull(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

std::string IntegrityJson(const std::optional<decoder::IntegrityReport>& integrity) {
    if (!integrity) return "null";
    const decoder::IntegrityReport& r = *integrity;
    std::string out = R"({"intact":)";
    out += r.Intact ? "true" : "false";
    out += R"(,"codewords":)" + std::to_string(r.Codewords);
    out += R"(,"damagedCodewords":)" + NumberOrNull(r.DamagedCodewords);
    out += R"(,"correctable":)";
    out += r.Correctable ? "true" : "false";
    out += R"(,"corrected":)" + std::to_string(r.Corrected) + R"(,"blocks":[)";
    for (std::size_t k = 0; k < r.Blocks.size(); ++k) {
        const decoder::BlockReport& b = r.Blocks[k];
        if (k > 0) out += ',';
        out += R"({"data":)" + std::to_string(b.Data) + R"(,"ec":)" + std::to_string(b.Ec) +
               R"(,"errors":)" + NumberOrNull(b.Errors) + "}";
    }
    out += R"(],"format":)";
    AppendCopy(out, r.Format);
    out += R"(,"versionInfo":)";
    if (r.VersionInfo) {
        AppendCopy(out, *r.VersionInfo);
    } else {
        out += "null";
    }
    out += "}";
    return out;
}

Json SegmentsJson(const std::vector<decoder::SegmentRecord>& segments) {
    Json list = Json::array();
    for (const decoder::SegmentRecord& s : segments) {
        if (s.Mode == "unsupported") {
            list.push_back(
                {{"mode", s.Mode}, {"indicator", s.Indicator}, {"bitOffset", s.BitOffset}});
        } else {
            list.push_back({{"mode", s.Mode},
                            {"count", s.Count},
                            {"bitOffset", s.BitOffset},
                            {"bits", s.Bits},
                            {"text", s.Text}});
        }
    }
    return list;
}

// The warning for a read that is not intact, or none.
std::optional<std::string> IntegrityWarning(const FileOutcome& outcome) {
    if (!outcome.Integrity || outcome.Integrity->Intact) return std::nullopt;
    const decoder::IntegrityReport& r = *outcome.Integrity;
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

// RFC 4648 base64, with padding.
std::string Base64(std::string_view bytes) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
        }
    }
    return out;
}

// Whether the JSON text of `text` holds its bytes exactly, with none replaced by U+FFFD.
bool WritesExactly(const std::string& text) {
    try {
        (void)Json(text).dump(-1, ' ', false, Json::error_handler_t::strict);
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string Bits(const std::string& bits) {
    return bits.empty() ? std::string("-") : bits;
}

}  // namespace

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

std::string FormatJson(const FileOutcome& outcome) {
    const auto& symbol = outcome.Symbol;
    Json line;
    line["file"] = outcome.File;
    if (!WritesExactly(outcome.File)) line["fileBytes"] = Base64(outcome.File);
    line["status"] = StatusName(outcome.Status);
    line["result"] = OrNull(outcome.Result);
    line["text"] = OrNull(outcome.Text);
    line["byteEncoding"] = OrNull(outcome.ByteEncoding);
    line["eci"] = OrNull(outcome.Eci);
    line["version"] = symbol ? Json(symbol->Version) : Json(nullptr);
    line["ecLevel"] = symbol ? Json(symbol->EcLevel) : Json(nullptr);
    line["maskPattern"] = symbol ? Json(symbol->MaskPattern) : Json(nullptr);
    line["sampling"] = outcome.Sampling;
    line["modulePitch"] =
        outcome.ModulePitch ? Json::array({outcome.ModulePitch->first, outcome.ModulePitch->second})
                            : Json(nullptr);
    line["title"] = outcome.Rejected ? Json(outcome.Rejected->Title) : Json(nullptr);
    line["message"] = outcome.Rejected ? Json(outcome.Rejected->Message) : Json(nullptr);
    line["error"] = outcome.Error
                        ? Json{{"kind", outcome.Error->Kind}, {"detail", outcome.Error->Detail}}
                        : Json(nullptr);
    line["segments"] = SegmentsJson(outcome.Segments);
    if (outcome.AnnotationError) line["annotationError"] = *outcome.AnnotationError;
    // File names and decoded bytes need not be valid UTF-8; replace what is not, never throw.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    text.pop_back();  // the closing brace, after which the integrity report goes
    return text + R"(,"integrity":)" + IntegrityJson(outcome.Integrity) + "}";
}

void WritePlain(const FileOutcome& outcome, const Escaping& escaping, std::ostream& out,
                std::ostream& err) {
    const auto forErr = [&](const std::string& text) {
        return escaping.Err ? EscapeControls(text) : text;
    };
    const std::string file = forErr(outcome.File);
    if (const auto warning = IntegrityWarning(outcome)) {
        err << file << ": warning: " << *warning << '\n';
    }
    if (outcome.AnnotationError) {
        err << file << ": error: annotate: " << forErr(*outcome.AnnotationError) << '\n';
    }
    if (outcome.Text) {
        // The newline after the text is the report's own, and stays one.
        out << (escaping.Out ? EscapeControls(*outcome.Text) : *outcome.Text) << '\n';
    } else if (outcome.Rejected) {
        err << file << ": " << forErr(outcome.Rejected->Title) << ": "
            << forErr(outcome.Rejected->Message) << '\n';
    } else if (outcome.Error) {
        err << file << ": error: " << outcome.Error->Kind << ": " << forErr(outcome.Error->Detail)
            << '\n';
    }
}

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
            << shown(outcome.Rejected->Message) << '\n';
    } else if (outcome.Error) {
        out << "error: " << outcome.Error->Kind << ": " << shown(outcome.Error->Detail) << '\n';
    }
}

}  // namespace velmira::cli

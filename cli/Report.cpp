#include "cli/Report.h"

#include <nlohmann/json.hpp>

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

std::string Bits(const std::string& bits) {
    return bits.empty() ? std::string("-") : bits;
}

}  // namespace

std::string FormatJson(const FileOutcome& outcome) {
    const auto& symbol = outcome.Symbol;
    Json line;
    line["file"] = outcome.File;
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

void WritePlain(const FileOutcome& outcome, std::ostream& out, std::ostream& err) {
    if (const auto warning = IntegrityWarning(outcome)) {
        err << outcome.File << ": warning: " << *warning << '\n';
    }
    if (outcome.AnnotationError) {
        err << outcome.File << ": error: annotate: " << *outcome.AnnotationError << '\n';
    }
    if (outcome.Text) {
        out << *outcome.Text << '\n';
    } else if (outcome.Rejected) {
        err << outcome.File << ": " << outcome.Rejected->Title << ": " << outcome.Rejected->Message
            << '\n';
    } else if (outcome.Error) {
        err << outcome.File << ": error: " << outcome.Error->Kind << ": " << outcome.Error->Detail
            << '\n';
    }
}

void WriteExplained(const FileOutcome& outcome, std::ostream& out) {
    out << outcome.File << '\n';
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
                << s.BitOffset << ": " << s.Text << '\n';
        }
    }
    out << "  result: ";
    if (outcome.Text) {
        out << StatusName(outcome.Status) << ": " << *outcome.Text << '\n';
    } else if (outcome.Rejected) {
        out << "rejected: " << outcome.Rejected->Title << ": " << outcome.Rejected->Message << '\n';
    } else if (outcome.Error) {
        out << "error: " << outcome.Error->Kind << ": " << outcome.Error->Detail << '\n';
    }
}

}  // namespace velmira::cli

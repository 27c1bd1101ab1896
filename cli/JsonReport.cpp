#include "cli/JsonReport.h"

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/Report.h"

namespace velmira::cli {

namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json OrNull(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Built key by key rather than from initializer lists, which copy every value once more: a
// version 40 symbol has up to 81 blocks, and this report goes out for every file.
Json CopyJson(const decoder::CopyReport& copy) {
    Json json;
    json["first"] = copy.First;
    json["second"] = copy.Second;
    json["firstValid"] = copy.FirstValid;
    json["secondValid"] = copy.SecondValid;
    json["agree"] = copy.Agree;
    return json;
}

Json IntegrityJson(const decoder::IntegrityReport& r) {
    Json::array_t blocks;
    blocks.reserve(r.Blocks.size());
    for (const decoder::BlockReport& b : r.Blocks) {
        Json& block = blocks.emplace_back();
        block["data"] = b.Data;
        block["ec"] = b.Ec;
        block["errors"] = OrNull(b.Errors);
    }
    Json json;
    json["intact"] = r.Intact;
    json["codewords"] = r.Codewords;
    json["damagedCodewords"] = OrNull(r.DamagedCodewords);
    json["correctable"] = r.Correctable;
    json["corrected"] = r.Corrected;
    json["blocks"] = std::move(blocks);
    json["format"] = CopyJson(r.Format);
    json["versionInfo"] = r.VersionInfo ? CopyJson(*r.VersionInfo) : Json(nullptr);
    return json;
}

Json IntegrityJson(const std::optional<decoder::IntegrityReport>& integrity) {
    return integrity ? IntegrityJson(*integrity) : Json(nullptr);
}

Json SegmentsJson(const std::vector<decoder::SegmentRecord>& segments) {
    Json list = Json::array();
    for (const decoder::SegmentRecord& s : segments) {
        const std::string mode(decoder::SegmentModeName(s.Mode));
        if (s.Mode == decoder::SegmentMode::Unsupported) {
            list.push_back(
                {{"mode", mode}, {"indicator", s.Indicator}, {"bitOffset", s.BitOffset}});
        } else {
            list.push_back({{"mode", mode},
                            {"count", s.Count},
                            {"bitOffset", s.BitOffset},
                            {"bits", s.Bits},
                            {"text", s.Text}});
        }
    }
    return list;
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

Json PitchJson(const std::pair<double, double>& pitch) {
    return Json::array({pitch.first, pitch.second});
}

Json CornersJson(const decoder::SymbolCorners& corners) {
    Json::array_t list;
    for (const decoder::PicturePoint& p : corners)
        list.push_back(Json::array({p.X, p.Y}));
    return list;
}

Json AppendJson(const std::optional<decoder::StructuredAppend>& append) {
    if (!append) return nullptr;
    Json json;
    json["index"] = append->Index;
    json["count"] = append->Count;
    json["parity"] = append->Parity;
    return json;
}

Json SymbolJson(const SymbolOutcome& s) {
    Json json;
    json["status"] = StatusName(s.Status);
    json["result"] = s.Result;
    json["text"] = s.Text;
    json["byteEncoding"] = OrNull(s.ByteEncoding);
    json["eci"] = OrNull(s.Eci);
    json["structuredAppend"] = AppendJson(s.Append);
    json["version"] = s.Symbol.Version;
    json["symbolType"] = std::string(decoder::SymbolTypeName(s.Symbol.Type));
    json["versionName"] =
        decoder::VersionName(s.Symbol.Type, s.Symbol.Version, s.Symbol.Width, s.Symbol.Height);
    json["ecLevel"] = std::string(decoder::LevelName(s.Symbol.EcLevel));
    json["maskPattern"] = s.Symbol.MaskPattern;
    json["sampling"] = std::string(decoder::SamplingName(s.Sampling));
    json["modulePitch"] = PitchJson(s.ModulePitch);
    json["segments"] = SegmentsJson(s.Segments);
    json["integrity"] = IntegrityJson(s.Integrity);
    // A document's symbol lies on a page: where in the page's own units, and where in the
    // pixels of the resolution it was read at.
    if (s.Page) json["page"] = *s.Page;
    if (s.PagePosition) {
        json["position"] = CornersJson(*s.PagePosition);
        json["pixelPosition"] = CornersJson(s.Corners);
        json["dpi"] = OrNull(s.Dpi);
    } else {
        json["position"] = CornersJson(s.Corners);
    }
    json["orientation"] = s.Orientation;
    json["reflectance"] = s.Reversed ? "reversed" : "normal";
    json["mirrored"] = s.Mirrored;
    json["cutByEdge"] = s.CutByEdge;
    json["locator"] = std::string(decoder::LocatorName(s.Locator));
    json["verification"] = std::string(decoder::ReadStateName(s.State));
    json["unverifiedText"] = nullptr;  // a symbol listed is verified
    return json;
}

Json ErrorJson(const Failure& error) {
    Json json;
    json["kind"] = error.Kind;
    json["detail"] = error.Detail;
    json["message"] = OrNull(error.Message);
    return json;
}

}  // namespace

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
    line["symbolType"] =
        symbol ? Json(std::string(decoder::SymbolTypeName(symbol->Type))) : Json(nullptr);
    line["versionName"] = symbol ? Json(decoder::VersionName(symbol->Type, symbol->Version,
                                                             symbol->Width, symbol->Height))
                                 : Json(nullptr);
    line["ecLevel"] =
        symbol ? Json(std::string(decoder::LevelName(symbol->EcLevel))) : Json(nullptr);
    line["maskPattern"] = symbol ? Json(symbol->MaskPattern) : Json(nullptr);
    line["sampling"] = std::string(decoder::SamplingName(outcome.Sampling));
    line["modulePitch"] = outcome.ModulePitch ? PitchJson(*outcome.ModulePitch) : Json(nullptr);
    line["title"] = outcome.Rejected ? Json(outcome.Rejected->Title) : Json(nullptr);
    line["message"] = outcome.Rejected ? Json(outcome.Rejected->Text) : Json(nullptr);
    line["error"] = outcome.Error ? ErrorJson(*outcome.Error) : Json(nullptr);
    line["segments"] = SegmentsJson(outcome.Segments);
    if (outcome.AnnotationError) line["annotationError"] = *outcome.AnnotationError;
    line["integrity"] = IntegrityJson(outcome.Integrity);
    line["verification"] =
        outcome.State ? Json(std::string(decoder::ReadStateName(*outcome.State))) : Json(nullptr);
    line["unverifiedText"] = OrNull(outcome.UnverifiedText);
    Json::array_t symbols;
    symbols.reserve(outcome.Symbols.size());
    for (const SymbolOutcome& s : outcome.Symbols)
        symbols.push_back(SymbolJson(s));
    line["symbolCount"] = outcome.Symbols.size();
    line["symbols"] = std::move(symbols);
    // File names and decoded bytes need not be valid UTF-8; replace what is not, never throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string FormatJoinedJson(const decoder::JoinedMessage& message,
                             const std::vector<HeldPart>& held) {
    Json parts = Json::array();
    for (const auto& source : message.Parts) {
        if (!source) continue;
        const HeldPart& part = held[*source];
        Json json;
        json["index"] = part.Append.Index;
        json["file"] = part.File;
        json["page"] = OrNull(part.Page);
        json["symbol"] = part.Symbol;
        parts.push_back(std::move(json));
    }
    Json joined;
    joined["count"] = message.Count;
    joined["parity"] = message.Parity;
    joined["computedParity"] = OrNull(message.ComputedParity);
    joined["complete"] = message.Complete();
    joined["parityHolds"] = message.ParityHolds();
    joined["missing"] = message.Missing;
    joined["conflicting"] = message.Conflicting;
    joined["text"] = message.Whole() ? Json(message.Text) : Json(nullptr);
    joined["parts"] = std::move(parts);
    Json line;
    line["joined"] = std::move(joined);
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace velmira::cli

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
    line["title"] = outcome.Rejected ? Json(outcome.Rejected->Title) : Json(nullptr);
    line["message"] = outcome.Rejected ? Json(outcome.Rejected->Message) : Json(nullptr);
    line["error"] = outcome.Error
                        ? Json{{"kind", outcome.Error->Kind}, {"detail", outcome.Error->Detail}}
                        : Json(nullptr);
    // File names and decoded bytes need not be valid UTF-8; replace what is not, never throw.
    return line.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void WritePlain(const FileOutcome& outcome, std::ostream& out, std::ostream& err) {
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

}  // namespace velmira::cli

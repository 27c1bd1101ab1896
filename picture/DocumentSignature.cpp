#include "picture/DocumentSignature.h"

#include <string_view>

namespace velmira::picture {

namespace {

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Skips what may stand before an XML document's root element; false when the head ends
// before it does, or holds something else there.
bool SkipProlog(std::string_view& text) {
    for (;;) {
        while (!text.empty() && IsXmlSpace(text.front()))
            text.remove_prefix(1);
        const auto skipPast = [&](std::string_view end) {
            const std::size_t at = text.find(end);
            if (at == std::string_view::npos) return false;
            text.remove_prefix(at + end.size());
            return true;
        };
        if (text.starts_with("<?")) {
            if (!skipPast("?>")) return false;
        } else if (text.starts_with("<!--")) {
            if (!skipPast("-->")) return false;
        } else if (text.starts_with("<!DOCTYPE")) {
            // An internal subset in brackets may hold '>' of its own declarations.
            const std::size_t open = text.find_first_of("[>");
            if (open == std::string_view::npos) return false;
            if (text[open] == '[' && !skipPast("]")) return false;
            if (!skipPast(">")) return false;
        } else {
            return true;
        }
    }
}

bool RootIsSvg(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!SkipProlog(text) || !text.starts_with('<')) return false;
    text.remove_prefix(1);
    std::size_t end = 0;
    while (end < text.size() && !IsXmlSpace(text[end]) && text[end] != '>' && text[end] != '/')
        ++end;
    if (end == text.size()) return false;
    std::string_view name = text.substr(0, end);
    // A prefixed root, <svg:svg xmlns:svg="...">, is an SVG root too.
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos)
        name.remove_prefix(colon + 1);
    return name == "svg";
}

}  // namespace

DocumentKind DocumentKindOf(std::span<const std::uint8_t> head) {
    const std::string_view text(reinterpret_cast<const char*>(head.data()), head.size());
    if (text.starts_with("%PDF-")) return DocumentKind::Pdf;
    if (RootIsSvg(text)) return DocumentKind::Svg;
    return DocumentKind::None;
}

}  // namespace velmira::picture

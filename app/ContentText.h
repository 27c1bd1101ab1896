#pragma once

#include <string>
#include <string_view>
#include <vector>

// The small text operations the content parsers share: ASCII case, percent-decoding and
// fields separated by a character that a backslash escapes.
namespace velmira::app::content_text {

std::string AsciiLower(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// <marker>XX decoded to the byte XX (hex); a marker not followed by two hex digits is kept.
std::string HexEscapesDecoded(std::string_view text, char marker);

// %XX decoded to its byte, as in a URI.
std::string PercentDecoded(std::string_view text);

// The text split at every `separator`.
std::vector<std::string_view> Split(std::string_view text, char separator);

// The text split at every `separator` that no backslash escapes; the pieces keep their escapes.
std::vector<std::string_view> SplitUnescaped(std::string_view text, char separator);

// Every backslash escape undone: "\x" becomes "x"; a lone backslash at the end is dropped.
std::string Unescaped(std::string_view text);

}  // namespace velmira::app::content_text

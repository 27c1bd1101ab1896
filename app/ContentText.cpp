/*
 * Compares, splits and unescapes text byte by byte for the content parsers. Both split functions
 * share SplitAt and differ only in whether a backslash shields the next character, and
 * percent-decoding is the general hex decoding with '%' as its marker. The pieces of a split are
 * views into the caller's text, which must outlive them; the functions that return a string give a
 * copy.
 */
#include "app/ContentText.h"

#include <algorithm>

namespace velmira::app::content_text {

namespace {

// Only A to Z change, whatever the locale, so the bytes of a UTF-8 sequence pass through
// untouched.
char LowerOf(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerOf);
    return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerOf(x) == LowerOf(y);
           });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string HexEscapesDecoded(std::string_view text, char marker) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a cut-off "%4" at the end is kept as written.
        // Decoded bytes are not scanned again: "%2541" gives "%41".
        if (text[i] == marker && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

namespace {

// There is one piece more than there are separators, empty ones included, so an empty text gives
// one empty piece and callers may use front().
std::vector<std::string_view> SplitAt(std::string_view text, char separator, bool escapes) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (escapes && text[i] == '\\') {
            ++i;
        } else if (text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    pieces.push_back(text.substr(std::min(start, text.size())));
    return pieces;
}

}  // namespace

std::string PercentDecoded(std::string_view text) {
    return HexEscapesDecoded(text, '%');
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    return SplitAt(text, separator, false);
}

std::vector<std::string_view> SplitUnescaped(std::string_view text, char separator) {
    return SplitAt(text, separator, true);
}

std::string Unescaped(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\') {
            if (++i == text.size()) break;
        }
        plain += text[i];
    }
    return plain;
}

}  // namespace velmira::app::content_text

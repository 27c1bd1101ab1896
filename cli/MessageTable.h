#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace velmira::cli {

// One message of the translation file: its context and English source text, and its words
// in the language translated to.
struct TranslatedMessage {
    std::string_view Context;
    std::string_view Source;
    std::string_view Translation;
};

// The Japanese translation, generated at build time from cli/translations/velmira-decode_ja.ts,
// sorted by context and then source text, byte by byte.
extern const TranslatedMessage kJapaneseMessages[];
extern const std::size_t kJapaneseMessageCount;

}  // namespace velmira::cli

#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace velmira::cli {

// The language of what velmira-decode tells a person: its plain messages and --help. JSON and
// the decoder's own details stay as they are, for scripts.

// Chooses the language from the locale, as POSIX ranks its variables: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty. A locale whose name begins with "ja" gives
// Japanese, any other (or none) English. Call once, before any thread starts.
void ChooseMessageLanguage();

// `english`, the text of the message in the program's source, in the language chosen, with
// %1, %2, ... replaced by `args`. `context` groups the messages as the translation file
// does. Safe from any thread once the language is chosen.
std::string Tr(const char* context, const char* english,
               std::initializer_list<std::string_view> args = {});

}  // namespace velmira::cli

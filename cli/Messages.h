#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "decoder/DecodeError.h"
#include "picture/PictureError.h"

namespace velmira::cli {

// The language of what velmira-decode tells a person: its plain messages, --help, and the
// system's reasons within them. JSON and the decoder's own details stay in English, for
// scripts.

// Chooses the language from the locale, as POSIX ranks its variables: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty. A locale whose name begins with "ja" gives
// Japanese, any other (or none) English. Call once, before any thread starts.
void ChooseMessageLanguage();

// `english`, the text of the message in the program's source, in the language chosen, with
// %1, %2, ... replaced by `args`. `context` groups the messages as the translation file
// does. Safe from any thread once the language is chosen.
std::string Tr(const char* context, const char* english,
               std::initializer_list<std::string_view> args = {});
std::string Tr(const char* context, const char* english, std::span<const std::string_view> args);

// The system's words for an errno value in the language chosen: the C library's own
// translation where the locale and its messages are installed, else ours for the common
// values, else English. Safe from any thread, as strerror is not.
std::string SystemErrorText(int error);

// Why a picture could not be read or written, in the language chosen.
std::string Told(const picture::PictureError& error);
// The decoder's detail, without its stage, in the language chosen: translated where the
// translation holds its text, else in English.
std::string Told(const decoder::DecodeError& error);

}  // namespace velmira::cli

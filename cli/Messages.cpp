#include "cli/Messages.h"

#include <locale.h>
#include <string.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <tuple>
#include <vector>

#include "cli/MessageTable.h"

namespace velmira::cli {

namespace {

// The translation, chosen once by ChooseMessageLanguage and only read after it; empty for
// English, the language of the source.
std::span<const TranslatedMessage>& Translation() {
    static std::span<const TranslatedMessage> translation;
    return translation;
}

// The words of `english` in `context` in the translation, as its table is sorted; none when
// the translation does not hold it.
const TranslatedMessage* Translated(std::string_view context, std::string_view english) {
    const std::span<const TranslatedMessage> table = Translation();
    const auto key = [](const TranslatedMessage& m) { return std::tie(m.Context, m.Source); };
    const auto found = std::lower_bound(
        table.begin(), table.end(), std::tie(context, english),
        [&](const TranslatedMessage& m, const auto& wanted) { return key(m) < wanted; });
    if (found == table.end() || key(*found) != std::tie(context, english)) return nullptr;
    return &*found;
}

// The locale the C library's messages are read in: the environment's LC_MESSAGES alone, its
// text in UTF-8, so that numbers, character classes and everything else the process does stay
// in the C locale. None when English is chosen or the locale is not installed.
locale_t& MessagesLocale() {
    static locale_t locale = nullptr;
    return locale;
}

bool JapaneseLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::string_view(value).starts_with("ja");
    }
    return false;
}

// The C library's Japanese words for the errors a file or a directory most often meets, for
// a system without the Japanese locale; the same words as its own translation gives.
struct JapaneseErrorText {
    int Error;
    const char* Japanese;
};
constexpr JapaneseErrorText kJapaneseSystemErrors[] = {
    {ENOENT, "そのようなファイルやディレクトリはありません"},
    {EACCES, "許可がありません"},
    {EISDIR, "ディレクトリです"},
    {ENOTDIR, "ディレクトリではありません"},
    {ELOOP, "シンボリックリンクの階層が多すぎます"},
    {EMFILE, "ファイルを開きすぎです"},
    {ENOMEM, "メモリを確保できません"},
    {EIO, "入力/出力エラーです"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
};

}  // namespace

void ChooseMessageLanguage() {
    if (!JapaneseLocale()) return;
    // Built into the program, so the installed binary needs no file beside it.
    Translation() = std::span(kJapaneseMessages, kJapaneseMessageCount);
    // newlocale takes the environment's locale for the categories asked, as setlocale would,
    // without changing the process's own.
    if (locale_t messages = ::newlocale(LC_MESSAGES_MASK, "", nullptr)) {
        locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", messages);
        if (utf8) {
            MessagesLocale() = utf8;
        } else {
            ::freelocale(messages);
        }
    }
}

std::string Tr(const char* context, const char* english, std::span<const std::string_view> args) {
    if (const TranslatedMessage* translated = Translated(context, english)) {
        return decoder::FillIn(translated->Translation, args);
    }
    return decoder::FillIn(english, args);
}

std::string Tr(const char* context, const char* english,
               std::initializer_list<std::string_view> args) {
    return Tr(context, english, std::span(args.begin(), args.size()));
}

std::string SystemErrorText(int error) {
    const std::string english = picture::SystemErrorWords(error);
    if (Translation().empty()) return english;
    if (const locale_t locale = MessagesLocale()) {
        // The same words as in English: the C library has no translation installed.
        if (const char* said = ::strerror_l(error, locale); said && english != said) return said;
    }
    for (const auto& [value, japanese] : kJapaneseSystemErrors) {
        if (value == error) return japanese;
    }
    return english;
}

std::string Told(const picture::PictureError& error) {
    std::vector<std::string_view> args(error.Args().begin(), error.Args().end());
    const std::string system = error.SystemError() ? SystemErrorText(error.SystemError()) : "";
    if (error.SystemError()) args.push_back(system);
    return Tr("File", error.Text().c_str(), args);
}

std::string Told(const decoder::DecodeError& error) {
    const std::vector<std::string_view> args(error.Args().begin(), error.Args().end());
    return Tr("Decoder", error.Text().c_str(), args);
}

}  // namespace velmira::cli

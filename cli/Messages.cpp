#include "cli/Messages.h"

#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <memory>

namespace velmira::cli {

namespace {

// The translation, loaded once by ChooseMessageLanguage and only read after it; none for
// English, the language of the source.
std::unique_ptr<QTranslator>& Translation() {
    static std::unique_ptr<QTranslator> translation;
    return translation;
}

bool JapaneseLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return std::string_view(value).starts_with("ja");
    }
    return false;
}

// %1 to %9 replaced in one pass, so that an argument holding "%2" stays as it is.
std::string Substitute(std::string_view text, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t n = i + 1 < text.size() ? static_cast<std::size_t>(text[i + 1] - '1') : 9;
        if (text[i] == '%' && n < args.size()) {
            out.append(*(args.begin() + n));
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void ChooseMessageLanguage() {
    if (!JapaneseLocale()) return;
    auto translation = std::make_unique<QTranslator>();
    // Built into the program, so the installed binary needs no file beside it.
    if (translation->load(QStringLiteral(":/i18n/velmira-decode_ja.qm"))) {
        Translation() = std::move(translation);
    }
}

std::string Tr(const char* context, const char* english,
               std::initializer_list<std::string_view> args) {
    std::string text = english;
    if (const auto& translation = Translation()) {
        const QString translated = translation->translate(context, english);
        if (!translated.isEmpty()) text = translated.toStdString();
    }
    return Substitute(text, args);
}

}  // namespace velmira::cli

#include "app/SymbolContent.h"

#include <QChar>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "app/ContentText.h"

namespace velmira::app {

using content_text::AsciiLower;
using content_text::EqualsNoCase;
using content_text::PercentDecoded;
using content_text::Split;
using content_text::SplitUnescaped;
using content_text::StartsWithNoCase;
using content_text::Unescaped;

const char* ContentKindLabel(ContentKind kind) {
    switch (kind) {
        case ContentKind::Text:
            return "テキスト";
        case ContentKind::Link:
            return "リンク";
        case ContentKind::Wifi:
            return "Wi-Fi";
        case ContentKind::Contact:
            return "連絡先";
        case ContentKind::Mail:
            return "メール";
        case ContentKind::Phone:
            return "電話";
        case ContentKind::Sms:
            return "SMS";
        case ContentKind::Place:
            return "位置";
        case ContentKind::Event:
            return "予定";
        case ContentKind::OneTimePassword:
            return "ワンタイムパスワード";
        case ContentKind::Binary:
            return "バイナリ";
    }
    return "テキスト";
}

namespace {

// True where the text is well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF) and holds no control character but tab, CR and LF.
bool IsPlainText(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 1;
        char32_t point = lead;
        char32_t least = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, point = lead & 0x07, least = 0x10000;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            length = 3, point = lead & 0x0F, least = 0x800;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            length = 2, point = lead & 0x1F, least = 0x80;
        } else if (lead >= 0x80) {
            return false;
        }
        if (length > text.size() - i) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        const bool control = point < 0x20 || (point >= 0x7F && point <= 0x9F);
        if (control && point != '\t' && point != '\n' && point != '\r') return false;
        i += length;
    }
    return true;
}

bool HoldsNoCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    for (size_t i = 0; i + needle.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, needle.size()), needle)) return true;
    }
    return false;
}

}  // namespace

ContentKind KindOf(std::string_view text) {
    if (!IsPlainText(text)) return ContentKind::Binary;
    if (StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://")) {
        return ParseLink(text) ? ContentKind::Link : ContentKind::Text;
    }
    if (StartsWithNoCase(text, "WIFI:")) return ContentKind::Wifi;
    if (StartsWithNoCase(text, "BEGIN:VCARD") || StartsWithNoCase(text, "MECARD:")) {
        return ContentKind::Contact;
    }
    if (StartsWithNoCase(text, "BEGIN:VEVENT") ||
        (StartsWithNoCase(text, "BEGIN:VCALENDAR") && HoldsNoCase(text, "BEGIN:VEVENT"))) {
        return ContentKind::Event;
    }
    if (StartsWithNoCase(text, "mailto:")) return ContentKind::Mail;
    if (StartsWithNoCase(text, "tel:")) return ContentKind::Phone;
    if (StartsWithNoCase(text, "sms:") || StartsWithNoCase(text, "smsto:")) {
        return ContentKind::Sms;
    }
    if (StartsWithNoCase(text, "geo:")) return ContentKind::Place;
    if (StartsWithNoCase(text, "otpauth://")) return ContentKind::OneTimePassword;
    return ContentKind::Text;
}

// ---- Wi-Fi: WIFI:T:WPA;S:name;P:password;H:true;; ------------------------------------------

namespace {

// A name or password in double quotes ("ABCD") is that text, kept from being read as hex; an
// escaped quote (\") at either end is a character of the value.
std::string_view WithoutQuotes(std::string_view value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return value;
    size_t backslashes = 0;
    while (backslashes + 2 <= value.size() && value[value.size() - 2 - backslashes] == '\\') {
        ++backslashes;
    }
    if (backslashes % 2 != 0) return value;
    return value.substr(1, value.size() - 2);
}

}  // namespace

std::optional<WifiContent> ParseWifi(std::string_view text) {
    constexpr std::string_view header = "WIFI:";
    if (!StartsWithNoCase(text, header)) return std::nullopt;
    WifiContent wifi;
    for (std::string_view field : SplitUnescaped(text.substr(header.size()), ';')) {
        if (field.size() < 2 || field[1] != ':') continue;
        const std::string value = Unescaped(WithoutQuotes(field.substr(2)));
        switch (field[0]) {
            case 'S':
            case 's':
                wifi.ssid = value;
                break;
            case 'T':
            case 't':
                wifi.security = value;
                break;
            case 'P':
            case 'p':
                wifi.password = value;
                break;
            case 'H':
            case 'h':
                wifi.hidden = EqualsNoCase(value, "true");
                break;
            default:
                break;
        }
    }
    return wifi;
}

// ---- Links ---------------------------------------------------------------------------------

namespace {

// True where the letters of the host come from scripts that are not written together. Han,
// kana and Latin are one Japanese writing; Han with Hangul or Bopomofo likewise with Latin.
bool MixesScripts(const QString& host) {
    std::set<QChar::Script> scripts;
    for (const char32_t c : host.toUcs4()) {
        if (!QChar::isLetter(c)) continue;
        const QChar::Script script = QChar::script(c);
        if (script == QChar::Script_Common || script == QChar::Script_Inherited) continue;
        scripts.insert(script);
    }
    if (scripts.size() <= 1) return false;
    auto within = [&](std::initializer_list<QChar::Script> allowed) {
        for (const QChar::Script s : scripts) {
            if (std::find(allowed.begin(), allowed.end(), s) == allowed.end()) return false;
        }
        return true;
    };
    using S = QChar::Script;
    return !(within({S::Script_Latin, S::Script_Han, S::Script_Hiragana, S::Script_Katakana}) ||
             within({S::Script_Latin, S::Script_Han, S::Script_Hangul}) ||
             within({S::Script_Latin, S::Script_Han, S::Script_Bopomofo}));
}

}  // namespace

std::optional<LinkContent> ParseLink(std::string_view text) {
    LinkContent link;
    if (StartsWithNoCase(text, "http://")) {
        link.scheme = "http";
    } else if (StartsWithNoCase(text, "https://")) {
        link.scheme = "https";
    } else {
        return std::nullopt;
    }
    const std::string_view rest = text.substr(link.scheme.size() + 3);
    // The authority ends at the first '/', '?' or '#' (RFC 3986); a browser also ends it at a
    // backslash, so an address with one there is read differently by the two and refused.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('\\') != std::string_view::npos) return std::nullopt;
    std::string_view host = authority;
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        link.userBeforeHost = true;
        host = authority.substr(at + 1);
    }
    const bool literal = !host.empty() && host.front() == '[';  // an IPv6 address
    if (literal) {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    const std::string decoded = PercentDecoded(host);
    if (decoded.empty()) return std::nullopt;
    // Of ASCII, a host holds letters, digits, '-', '.', '_' (and an IPv6 literal its ':' and
    // brackets); anything else decoded from %XX would be read as a delimiter by someone.
    for (const char c : decoded) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
        const bool inLiteral = literal && (c == ':' || c == '[' || c == ']');
        if (static_cast<unsigned char>(c) < 0x80 && !word && !inLiteral) return std::nullopt;
    }
    const QString written = QString::fromUtf8(decoded).toLower();
    const auto options = QUrl::AceProcessingOption::IgnoreIDNWhitelist;
    const QString ace = literal ? written : QString::fromLatin1(QUrl::toAce(written, options));
    if (ace.isEmpty()) return std::nullopt;
    const QString shown = literal ? written : QUrl::fromAce(ace.toLatin1(), options);
    link.address = std::string(text);
    link.host = ace.toStdString();
    link.shownHost = shown.toStdString();
    link.mixedScripts = MixesScripts(shown);
    return link;
}

// ---- mailto:, tel:, sms:, geo: -------------------------------------------------------------

namespace {

// The query of a URI ("a=1&b=2") as its decoded name (lower case) and value pairs.
std::vector<std::pair<std::string, std::string>> QueryFields(std::string_view query) {
    std::vector<std::pair<std::string, std::string>> fields;
    for (std::string_view field : Split(query, '&')) {
        if (field.empty()) continue;
        const size_t equals = field.find('=');
        const std::string_view name = field.substr(0, equals);
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
        fields.emplace_back(AsciiLower(PercentDecoded(name)), PercentDecoded(value));
    }
    return fields;
}

// Comma-separated items, each percent-decoded; empty items are left out.
std::vector<std::string> DecodedList(std::string_view list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        if (comma > start) items.push_back(PercentDecoded(list.substr(start, comma - start)));
        start = comma + 1;
    }
    return items;
}

// A finite decimal number, nothing else.
std::optional<double> NumberOf(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end || text.empty() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<MailContent> ParseMail(std::string_view text) {
    constexpr std::string_view scheme = "mailto:";
    if (!StartsWithNoCase(text, scheme)) return std::nullopt;
    const std::string_view rest = text.substr(scheme.size());
    const size_t question = rest.find('?');
    MailContent mail;
    mail.to = DecodedList(rest.substr(0, question));
    if (question != std::string_view::npos) {
        for (auto& [name, value] : QueryFields(rest.substr(question + 1))) {
            if (name == "to") {
                for (std::string& address : DecodedList(value))
                    mail.to.push_back(address);
            } else if (name == "subject") {
                mail.subject = value;
            } else if (name == "body") {
                mail.body = value;
            }
        }
    }
    return mail;
}

std::optional<PhoneContent> ParsePhone(std::string_view text) {
    constexpr std::string_view scheme = "tel:";
    if (!StartsWithNoCase(text, scheme)) return std::nullopt;
    const std::string_view rest = text.substr(scheme.size());
    PhoneContent phone{PercentDecoded(rest.substr(0, rest.find(';')))};
    if (phone.number.empty()) return std::nullopt;
    return phone;
}

std::optional<SmsContent> ParseSms(std::string_view text) {
    SmsContent sms;
    if (StartsWithNoCase(text, "smsto:")) {
        const std::string_view rest = text.substr(6);
        const size_t colon = rest.find(':');
        sms.numbers = DecodedList(rest.substr(0, colon));
        if (colon != std::string_view::npos) sms.body = std::string(rest.substr(colon + 1));
        return sms;
    }
    if (!StartsWithNoCase(text, "sms:")) return std::nullopt;
    const std::string_view rest = text.substr(4);
    const size_t question = rest.find('?');
    for (std::string& number : DecodedList(rest.substr(0, question))) {
        sms.numbers.push_back(number.substr(0, number.find(';')));
    }
    if (question != std::string_view::npos) {
        for (auto& [name, value] : QueryFields(rest.substr(question + 1))) {
            if (name == "body") sms.body = value;
        }
    }
    return sms;
}

std::optional<PlaceContent> ParsePlace(std::string_view text) {
    constexpr std::string_view scheme = "geo:";
    if (!StartsWithNoCase(text, scheme)) return std::nullopt;
    std::string_view rest = text.substr(scheme.size());
    rest = rest.substr(0, rest.find_first_of(";?"));
    const std::vector<std::string_view> parts = Split(rest, ',');
    if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
    const auto latitude = NumberOf(parts[0]);
    const auto longitude = NumberOf(parts[1]);
    if (!latitude || !longitude || *latitude < -90 || *latitude > 90 || *longitude < -180 ||
        *longitude > 180) {
        return std::nullopt;
    }
    PlaceContent place{*latitude, *longitude, std::nullopt};
    if (parts.size() == 3) {
        place.altitude = NumberOf(parts[2]);
        if (!place.altitude) return std::nullopt;
    }
    return place;
}

// ---- otpauth://TYPE/LABEL?secret=...&issuer=... ---------------------------------------------

std::optional<OneTimePasswordContent> ParseOneTimePassword(std::string_view text) {
    constexpr std::string_view scheme = "otpauth://";
    if (!StartsWithNoCase(text, scheme)) return std::nullopt;
    const std::string_view rest = text.substr(scheme.size());
    const size_t slash = rest.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    OneTimePasswordContent key;
    key.type = AsciiLower(rest.substr(0, slash));
    if (key.type != "totp" && key.type != "hotp") return std::nullopt;
    const std::string_view path = rest.substr(slash + 1);
    const size_t question = path.find('?');
    key.label = PercentDecoded(path.substr(0, question));
    if (const size_t colon = key.label.find(':'); colon != std::string::npos) {
        key.issuer = key.label.substr(0, colon);
        key.account = key.label.substr(colon + 1);
        const size_t first = key.account.find_first_not_of(' ');
        key.account.erase(0, first == std::string::npos ? key.account.size() : first);
    } else {
        key.account = key.label;
    }
    if (question == std::string_view::npos) return key;
    auto whole = [](const std::string& value, long long least,
                    long long most) -> std::optional<long long> {
        long long number = 0;
        const char* end = value.data() + value.size();
        const auto [stop, error] = std::from_chars(value.data(), end, number);
        if (error != std::errc() || stop != end || number < least || number > most) {
            return std::nullopt;
        }
        return number;
    };
    for (auto& [name, value] : QueryFields(path.substr(question + 1))) {
        if (name == "secret") {
            key.secret = value;
        } else if (name == "issuer") {
            key.issuer = value;
        } else if (name == "algorithm") {
            key.algorithm = value;
        } else if (name == "digits") {
            key.digits = static_cast<int>(whole(value, 1, 10).value_or(key.digits));
        } else if (name == "period") {
            key.period = static_cast<int>(whole(value, 1, 86400).value_or(key.period));
        } else if (name == "counter") {
            key.counter = whole(value, 0, std::numeric_limits<long long>::max());
        }
    }
    return key;
}

}  // namespace velmira::app

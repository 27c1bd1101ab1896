// Contacts (vCard, MECARD) and calendar events (VEVENT): the line-based formats of RFC 6350,
// RFC 2426, vCard 2.1 and RFC 5545, and the MECARD fields phones write.
#include <string>
#include <string_view>
#include <vector>

#include "app/ContentText.h"
#include "app/SymbolContent.h"

namespace velmira::app {

using content_text::AsciiLower;
using content_text::EqualsNoCase;
using content_text::HexEscapesDecoded;
using content_text::Split;
using content_text::SplitUnescaped;
using content_text::StartsWithNoCase;
using content_text::Unescaped;

namespace {

// ---- Content lines: NAME;PARAM=x;PARAM=y:value, folded at a leading space or tab ----------

struct ContentLine {
    // The views point into the line given to ContentLineOf, so that line must outlive the struct.
    // A line without a ':' outside quotes leaves every field empty, and its empty name matches no
    // property.
    std::string_view name;  // without a group ("item1.TEL" gives "TEL")
    std::vector<std::string_view> parameters;
    std::string_view value;  // with its escapes
};

// The physical lines of the text, without their CR.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
    // A text that ends in a line break gives one empty line at the end, which CalendarOf has to
    // skip.
    std::vector<std::string_view> lines = Split(text, '\n');
    for (std::string_view& line : lines) {
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    }
    return lines;
}

// True where a content line's head (before its first ':') names vCard 2.1's quoted-printable
// encoding, whose '=' at a line's end continues the value on the next line.
bool IsQuotedPrintable(std::string_view line) {
    const std::string head = AsciiLower(line.substr(0, line.find(':')));
    return head.find("quoted-printable") != std::string::npos;
}

// The logical lines: each line that starts with a space or tab continues the one before, and
// so does each line after a quoted-printable value that ends in '='.
std::vector<std::string> UnfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    bool quotedPrintable = false;
    for (std::string_view line : PhysicalLines(text)) {
        // A folded first line has nothing to continue, so it is taken as a line of its own.
        const bool folded = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        if (!lines.empty() && folded) {
            // Only the one folding character goes; further spaces belong to the value.
            // "SUMMARY:Team" followed by "  lunch" gives "SUMMARY:Team lunch".
            lines.back().append(line.substr(1));
        } else if (!lines.empty() && quotedPrintable && !lines.back().empty() &&
                   lines.back().back() == '=') {
            // The '=' only marks the break and is no part of the value, so it goes before the next
            // line is joined on.
            lines.back().pop_back();
            lines.back().append(line);
        } else {
            lines.emplace_back(line);
            // Set only where a new logical line starts, so the answer from its head holds for
            // every line joined to it; a continuation has no head of its own to ask.
            quotedPrintable = IsQuotedPrintable(line);
        }
    }
    return lines;
}

// Cuts a line at its first ':' outside double quotes, since a quoted parameter may hold a ':'
// itself. For item1.TEL;TYPE=home:123 the name is "TEL", the one parameter "TYPE=home" and the
// value "123".
ContentLine ContentLineOf(std::string_view line) {
    ContentLine parsed;
    size_t colon = std::string_view::npos;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) {
            colon = i;
            break;
        }
    }
    if (colon == std::string_view::npos) return parsed;
    std::vector<std::string_view> head = Split(line.substr(0, colon), ';');
    // Split gives at least one piece even for an empty head, so front() here and begin() + 1 below
    // are valid.
    std::string_view name = head.front();
    if (const size_t dot = name.rfind('.'); dot != std::string_view::npos) {
        name = name.substr(dot + 1);
    }
    parsed.name = name;
    parsed.parameters.assign(head.begin() + 1, head.end());
    parsed.value = line.substr(colon + 1);
    return parsed;
}

// A text value with the escapes of vCard and iCalendar undone: \n (\N) is a line break.
std::string TextValue(std::string_view value) {
    std::string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // The character after a backslash is consumed with it, so an escaped backslash cannot
        // start another escape. A lone backslash at the end of the value is dropped.
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            text += next == 'n' || next == 'N' ? '\n' : next;
        } else if (value[i] != '\\') {
            text += value[i];
        }
    }
    return text;
}

// The non-empty components of a structured value (N, ORG), each unescaped, joined by spaces.
std::string JoinedComponents(std::string_view value, size_t most) {
    std::string joined;
    // Split before the escapes are undone; the other way round, an escaped ';' inside a component
    // would part it in two.
    const std::vector<std::string_view> components = SplitUnescaped(value, ';');
    // The limit counts empty components too: "Doe;;Q;Dr" with a limit of 3 gives "Doe Q".
    for (size_t i = 0; i < components.size() && i < most; ++i) {
        const std::string part = TextValue(components[i]);
        if (part.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += part;
    }
    return joined;
}

// The TYPE of a property: TYPE=work,voice (3.0, 4.0, maybe quoted) or bare HOME;VOICE (2.1).
std::string TypeOf(const std::vector<std::string_view>& parameters) {
    std::string type;
    for (std::string_view parameter : parameters) {
        std::string_view value;
        if (StartsWithNoCase(parameter, "TYPE=")) {
            value = parameter.substr(5);
        } else if (parameter.find('=') == std::string_view::npos) {
            value = parameter;
        } else {
            continue;
        }
        // A quoted list is split with its quotes still on: "work,voice" in quotes gives one item
        // with a leading quote and one with a trailing quote. That is why each end is trimmed
        // separately for each item.
        for (std::string_view item : Split(value, ',')) {
            if (!item.empty() && item.front() == '"') item.remove_prefix(1);
            if (!item.empty() && item.back() == '"') item.remove_suffix(1);
            if (item.empty()) continue;
            if (!type.empty()) type += ',';
            type += AsciiLower(item);
        }
    }
    return type;
}

// Reads the first card only: lines before BEGIN:VCARD are passed over and the first END stops the
// loop, though a card without an END is still accepted. Phones, emails and URLs add up, while a
// repeated FN, N or ORG replaces the one before. The result is empty only if no BEGIN line has
// exactly the value VCARD, so "BEGIN:VCARDS" passes the prefix test in ParseContact and fails
// here.
std::optional<ContactContent> ParseVcard(std::string_view text) {
    ContactContent contact;
    std::string familyFirst;
    bool begun = false;
    for (const std::string& line : UnfoldedLines(text)) {
        ContentLine property = ContentLineOf(line);
        std::string decoded;
        if (IsQuotedPrintable(line)) {
            // The bytes are decoded before the branches below undo the backslash escapes. The
            // string is declared in the loop body because property.value views it until the
            // iteration ends.
            decoded = HexEscapesDecoded(property.value, '=');
            property.value = decoded;
        }
        if (EqualsNoCase(property.name, "BEGIN") && EqualsNoCase(property.value, "VCARD")) {
            begun = true;
        } else if (!begun) {
            continue;
        } else if (EqualsNoCase(property.name, "END")) {
            break;
        } else if (EqualsNoCase(property.name, "FN")) {
            contact.name = TextValue(property.value);
        } else if (EqualsNoCase(property.name, "N")) {
            // The first three components are family, given and additional names; prefixes and
            // suffixes are left out. "Yamada;Taro;;Dr;" becomes "Yamada Taro", used only if FN
            // gave no name.
            familyFirst = JoinedComponents(property.value, 3);
        } else if (EqualsNoCase(property.name, "TEL")) {
            std::string number = TextValue(property.value);
            if (const auto uri = ParsePhone(number)) number = uri->number;  // 4.0: tel:+1-555
            contact.phones.push_back({number, TypeOf(property.parameters)});
        } else if (EqualsNoCase(property.name, "EMAIL")) {
            contact.emails.push_back(TextValue(property.value));
        } else if (EqualsNoCase(property.name, "ORG")) {
            contact.organization = JoinedComponents(property.value, std::string_view::npos);
        } else if (EqualsNoCase(property.name, "URL")) {
            contact.urls.push_back(TextValue(property.value));
        }
    }
    if (!begun) return std::nullopt;
    if (contact.name.empty()) contact.name = familyFirst;
    return contact;
}

// The text must start with "MECARD:", as ParseContact checks; the 7 skips that prefix, and substr
// would throw on a shorter text. Unlike ParseVcard it returns a contact even when no field is
// known.
std::optional<ContactContent> ParseMecard(std::string_view text) {
    ContactContent contact;
    for (std::string_view field : SplitUnescaped(text.substr(7), ';')) {
        const size_t colon = field.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = field.substr(0, colon);
        const std::string_view value = field.substr(colon + 1);
        if (EqualsNoCase(key, "N")) {
            // "Family,Given": the comma parts the two names.
            contact.name.clear();
            for (std::string_view part : SplitUnescaped(value, ',')) {
                const std::string name = Unescaped(part);
                if (name.empty()) continue;
                if (!contact.name.empty()) contact.name += ' ';
                contact.name += name;
            }
        } else if (EqualsNoCase(key, "TEL")) {
            contact.phones.push_back({Unescaped(value), ""});
        } else if (EqualsNoCase(key, "EMAIL")) {
            contact.emails.push_back(Unescaped(value));
        } else if (EqualsNoCase(key, "ORG")) {
            contact.organization = Unescaped(value);
        } else if (EqualsNoCase(key, "URL")) {
            contact.urls.push_back(Unescaped(value));
        }
    }
    return contact;
}

// ---- Writing a vCard 3.0 -------------------------------------------------------------------

std::string EscapedText(std::string_view text) {
    // The text is escaped in one pass, so the backslashes added here are not escaped again. A CR
    // is dropped and an LF becomes a backslash and 'n', so CR LF gives one escaped break and the
    // value stays on its content line.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
            case ',':
            case ';':
                escaped += '\\';
                escaped += c;
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A URI value: no escapes, but no line break either.
std::string UriValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        // A line break kept here would end the URL line, and what follows it would be read as
        // another property.
        if (c != '\r' && c != '\n') value += c;
    }
    return value;
}

// Only letters, digits, '-' and ',' may stand in a TYPE parameter.
std::string TypeParameter(std::string_view type) {
    std::string kept;
    for (const char c : type) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == ',';
        // A ':' or ';' kept here would end the parameter early. If nothing is left, VcardOf writes
        // the line without a TYPE.
        if (word) kept += c;
    }
    return kept;
}

// One content line with CRLF, folded to lines of at most 75 octets without cutting a UTF-8
// sequence apart.
void AppendFolded(std::string& out, std::string_view line) {
    // The limit leaves out the CR LF. A line of 100 ASCII octets is written as 75 and then as a
    // space with the remaining 25.
    constexpr size_t most = 75;
    size_t width = 0;
    for (size_t i = 0; i < line.size();) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(line[i]);
        // A byte from 0xC0 up leads a multi-byte sequence, and the bytes of the form 10xxxxxx
        // after it are taken with it as one unit. With 74 octets written, a three-octet character
        // would reach 77, so the fold comes before it.
        if (lead >= 0xC0) {
            while (i + length < line.size() &&
                   (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) {
                ++length;
            }
        }
        if (width + length > most) {
            out += "\r\n ";
            // The space that opens a continuation line counts towards its 75 octets, which leaves
            // 74 for text.
            width = 1;
        }
        out.append(line.substr(i, length));
        width += length;
        i += length;
    }
    out += "\r\n";
}

// ---- Calendar events -----------------------------------------------------------------------

bool AllDigits(std::string_view text) {
    // An empty text passes, so a caller has to check the length as well.
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Checks nothing itself: the range must lie inside the text and hold only digits, which ShownTime
// makes sure of before it calls.
int NumberAt(std::string_view text, size_t at, size_t length) {
    int number = 0;
    for (size_t i = at; i < at + length; ++i)
        number = number * 10 + (text[i] - '0');
    return number;
}

// YYYYMMDD or YYYYMMDDTHHMMSS[Z] as "2027-01-04 13:00" ("UTC" after a Z, the TZID after a zone);
// anything else as written.
std::string ShownTime(std::string_view value, const std::vector<std::string_view>& parameters) {
    // The lengths are tested first, and && stops there, so the indexing and substr calls below
    // stay inside the value. A date has 8 characters, a time adds 'T' and six digits for 15, and a
    // 'Z' makes 16.
    const bool dateOnly = value.size() == 8 && AllDigits(value);
    const bool utc = value.size() == 16 && (value[15] == 'Z' || value[15] == 'z');
    const bool dateTime = (value.size() == 15 || utc) && AllDigits(value.substr(0, 8)) &&
                          (value[8] == 'T' || value[8] == 't') && AllDigits(value.substr(9, 6));
    if (!dateOnly && !dateTime) return TextValue(value);
    const int month = NumberAt(value, 4, 2);
    const int day = NumberAt(value, 6, 2);
    if (month < 1 || month > 12 || day < 1 || day > 31) return TextValue(value);
    std::string shown = std::string(value.substr(0, 4)) + '-' + std::string(value.substr(4, 2)) +
                        '-' + std::string(value.substr(6, 2));
    if (dateOnly) return shown;
    // Second 60 is let through because iCalendar allows it for a leap second.
    if (NumberAt(value, 9, 2) > 23 || NumberAt(value, 11, 2) > 59 || NumberAt(value, 13, 2) > 60) {
        return TextValue(value);
    }
    shown += ' ' + std::string(value.substr(9, 2)) + ':' + std::string(value.substr(11, 2));
    // Seconds show only when they are not zero: 20270104T130015Z becomes "2027-01-04 13:00:15
    // UTC".
    if (NumberAt(value, 13, 2) != 0) shown += ':' + std::string(value.substr(13, 2));
    if (utc) return shown + " UTC";
    // The zone's name is only appended; the time is not converted. A 'Z' has already returned
    // above, so it wins over a TZID, and an empty TZID adds nothing.
    for (std::string_view parameter : parameters) {
        if (StartsWithNoCase(parameter, "TZID=") && parameter.size() > 5) {
            return shown + ' ' + std::string(parameter.substr(5));
        }
    }
    return shown;
}

// Compares the whole value without regard to case and ignores parameters. An empty line matches no
// non-empty name.
bool IsLine(std::string_view line, std::string_view name, std::string_view value) {
    const ContentLine property = ContentLineOf(line);
    return EqualsNoCase(property.name, name) && EqualsNoCase(property.value, value);
}

// The text to save as .ics: a VCALENDAR as written, or the event wrapped in one; CRLF lines.
std::string CalendarOf(const std::vector<std::string_view>& lines) {
    // Works on the physical lines, so the event keeps its folding as written. A text that opens
    // with BEGIN:VCALENDAR is copied up to its END; otherwise only the first VEVENT is copied,
    // between a header and a footer added here.
    std::string calendar;
    const bool wrapped = !lines.empty() && IsLine(lines.front(), "BEGIN", "VCALENDAR");
    if (!wrapped) {
        calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velmira//QR Code reader//JA\r\n";
    }
    bool inEvent = false;
    for (std::string_view line : lines) {
        if (!wrapped && !inEvent && !IsLine(line, "BEGIN", "VEVENT")) continue;
        if (line.empty()) continue;
        calendar.append(line).append("\r\n");
        if (IsLine(line, "BEGIN", "VEVENT")) inEvent = true;
        if (IsLine(line, "END", "VEVENT")) inEvent = false;
        if (wrapped && IsLine(line, "END", "VCALENDAR")) return calendar;
        // Reached outside an event only just after END:VEVENT was copied, because lines before the
        // event were skipped at the top of the loop.
        if (!wrapped && !inEvent) break;
    }
    // A bare event cut off before its END is closed here, ahead of the calendar that holds it.
    if (!wrapped && inEvent) calendar += "END:VEVENT\r\n";
    calendar += "END:VCALENDAR\r\n";
    return calendar;
}

}  // namespace

// The prefix must stand at the very start of the text, in either case of letters; leading spaces
// are not skipped.
std::optional<ContactContent> ParseContact(std::string_view text) {
    if (StartsWithNoCase(text, "MECARD:")) return ParseMecard(text);
    if (StartsWithNoCase(text, "BEGIN:VCARD")) return ParseVcard(text);
    return std::nullopt;
}

std::string VcardOf(const ContactContent& contact) {
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // ContactContent holds one joined name, so all of it goes into the family component and the
    // four ';' leave the other components of N empty. ParseVcard takes the name from FN when it
    // reads such a card.
    AppendFolded(card, "N:" + EscapedText(contact.name) + ";;;;");
    AppendFolded(card, "FN:" + EscapedText(contact.name));
    for (const ContactPhone& phone : contact.phones) {
        const std::string type = TypeParameter(phone.type);
        AppendFolded(
            card, "TEL" + (type.empty() ? "" : ";TYPE=" + type) + ":" + EscapedText(phone.number));
    }
    for (const std::string& email : contact.emails) {
        AppendFolded(card, "EMAIL;TYPE=internet:" + EscapedText(email));
    }
    if (!contact.organization.empty()) {
        // A ';' in the name is escaped, so the organization stays one component instead of
        // becoming a name and its units.
        AppendFolded(card, "ORG:" + EscapedText(contact.organization));
    }
    for (const std::string& url : contact.urls)
        AppendFolded(card, "URL:" + UriValue(url));
    card += "END:VCARD\r\n";
    return card;
}

// Goes through the text in two forms: the unfolded lines give the fields shown, and the physical
// lines go to CalendarOf for saving. A VEVENT that is never closed still counts as found.
std::optional<EventContent> ParseEvent(std::string_view text) {
    const std::vector<std::string_view> physical = PhysicalLines(text);
    EventContent event;
    int depth = 0;  // 1 inside the VEVENT, more inside its VALARM
    bool found = false;
    for (const std::string& line : UnfoldedLines(text)) {
        const ContentLine property = ContentLineOf(line);
        if (EqualsNoCase(property.name, "BEGIN")) {
            if (depth > 0) {
                // Any component nested in the event raises the depth, so an alarm's own SUMMARY
                // does not replace the event's. BEGIN:VEVENT gives 1, BEGIN:VALARM 2, END:VALARM 1
                // and END:VEVENT 0, which ends the loop.
                ++depth;
            } else if (!found && EqualsNoCase(property.value, "VEVENT")) {
                depth = 1;
                found = true;
            }
            continue;
        }
        if (EqualsNoCase(property.name, "END") && depth > 0) {
            if (--depth == 0) break;
            continue;
        }
        // This also passes over what stands before the event at depth 0, such as the DTSTART of a
        // VTIMEZONE.
        if (depth != 1) continue;
        if (EqualsNoCase(property.name, "SUMMARY")) {
            event.summary = TextValue(property.value);
        } else if (EqualsNoCase(property.name, "DTSTART")) {
            event.start = ShownTime(property.value, property.parameters);
        } else if (EqualsNoCase(property.name, "DTEND")) {
            event.end = ShownTime(property.value, property.parameters);
        } else if (EqualsNoCase(property.name, "LOCATION")) {
            event.location = TextValue(property.value);
        }
    }
    if (!found) return std::nullopt;
    event.calendar = CalendarOf(physical);
    return event;
}

}  // namespace velmira::app

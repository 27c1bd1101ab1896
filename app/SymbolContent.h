#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmira::app {

// What a symbol's text is for, as a person meets it in the list of reads.
enum class ContentKind {
    Text,             // anything else
    Link,             // an http or https address
    Wifi,             // WIFI: a network's name, security and password
    Contact,          // a vCard (BEGIN:VCARD) or MECARD:
    Mail,             // mailto:
    Phone,            // tel:
    Sms,              // sms: (smsto:)
    Place,            // geo:
    Event,            // a calendar event (BEGIN:VEVENT)
    OneTimePassword,  // otpauth://, a login secret
    Binary,           // bytes that are no text
};

// The kind's name as the list of reads shows it ("リンク", "Wi-Fi", ...).
const char* ContentKindLabel(ContentKind kind);

// The kind of a symbol's text (UTF-8). Schemes and headers are matched without regard to case;
// text that is not UTF-8, or holds control characters other than tab, CR and LF, is Binary.
ContentKind KindOf(std::string_view text);

// Every parser below takes any bytes, works in time linear in them, and returns nothing where
// the text is not of its kind. Field values are returned as the symbol holds them (UTF-8 where
// the symbol's text is), with the format's escapes undone.

// A network login as phones write it: WIFI:T:WPA;S:name;P:password;H:true;;
struct WifiContent {
    std::string ssid;      // S:
    std::string security;  // T: as written (WPA, WEP, nopass, WPA2, SAE, ...); empty if absent
    std::string password;  // P:
    bool hidden = false;   // H:true
};
std::optional<WifiContent> ParseWifi(std::string_view text);

struct ContactPhone {
    std::string number;
    std::string type;  // the TYPE parameters in lower case, joined by ",": "work,voice"
};

// A contact from a vCard (2.1, 3.0, 4.0) or a MECARD.
struct ContactContent {
    std::string name;  // FN; else the N components, family name first
    std::vector<ContactPhone> phones;
    std::vector<std::string> emails;
    std::string organization;  // ORG, its units joined by spaces
    std::vector<std::string> urls;
};
std::optional<ContactContent> ParseContact(std::string_view text);

// The contact as a vCard 3.0 to save as .vcf: CRLF lines, values escaped, long lines folded.
std::string VcardOf(const ContactContent& contact);

// A calendar event (VEVENT, alone or inside a VCALENDAR).
struct EventContent {
    std::string summary;
    std::string start;  // "2027-01-04 13:00", "2027-01-04 13:00 UTC", "2027-01-04"
    std::string end;    // the same; empty if absent
    std::string location;
    std::string calendar;  // the text to save as .ics: a VCALENDAR with CRLF lines
};
std::optional<EventContent> ParseEvent(std::string_view text);

// A one-time password's key: otpauth://totp/Issuer:account?secret=...&issuer=...
struct OneTimePasswordContent {
    std::string type;     // "totp" or "hotp", in lower case
    std::string label;    // percent-decoded: "Issuer:account"
    std::string issuer;   // the issuer parameter, else the label's part before ':'
    std::string account;  // the label's part after ':' (the whole label without one)
    std::string algorithm = "SHA1";
    int digits = 6;
    int period = 30;                   // seconds, for totp
    std::optional<long long> counter;  // for hotp
    std::string secret;                // the base32 key; the window keeps it hidden
};
std::optional<OneTimePasswordContent> ParseOneTimePassword(std::string_view text);

// An http or https address and the host it will contact.
struct LinkContent {
    std::string address;          // as written
    std::string scheme;           // "http" or "https", in lower case
    std::string host;             // as it will be contacted: lower case, ASCII (punycode)
    std::string shownHost;        // the host decoded from punycode, for people to read
    bool mixedScripts = false;    // the decoded host mixes letters of scripts that look alike
    bool userBeforeHost = false;  // an '@' puts a user name before the host
    bool Warns() const { return mixedScripts || userBeforeHost; }
};
std::optional<LinkContent> ParseLink(std::string_view text);

// mailto: (RFC 6068).
struct MailContent {
    std::vector<std::string> to;  // the addresses, also those of to=
    std::string subject;
    std::string body;
};
std::optional<MailContent> ParseMail(std::string_view text);

// tel: (RFC 3966): the number with its visual separators, without parameters.
struct PhoneContent {
    std::string number;
};
std::optional<PhoneContent> ParsePhone(std::string_view text);

// sms: (RFC 5724) and the SMSTO:number:body that phones write.
struct SmsContent {
    std::vector<std::string> numbers;
    std::string body;
};
std::optional<SmsContent> ParseSms(std::string_view text);

// geo: (RFC 5870), WGS 84 degrees.
struct PlaceContent {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;  // metres
};
std::optional<PlaceContent> ParsePlace(std::string_view text);

}  // namespace velmira::app

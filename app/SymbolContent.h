#pragma once

#include <string_view>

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

// The kind of a symbol's text (UTF-8).
ContentKind KindOf(std::string_view text);

}  // namespace velmira::app

// The content of a symbol's text: its kind, and the fields of each format as the format's own
// definition gives them (WIFI: as phones write it, RFC 6350 / RFC 2426 vCard, MECARD, RFC 5545,
// the otpauth key URI, RFC 3492 punycode, RFC 6068 mailto, RFC 3966 tel, RFC 5724 sms, RFC 5870
// geo). Texts marked "segno" are as segno.helpers writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/SymbolContent.h"

namespace velmira::app {
namespace {

// ---- KindOf --------------------------------------------------------------------------------

struct KindCase {
    std::string text;
    ContentKind kind;
};

TEST(KindOf, RecognisesEachSchemeAndHeaderWithoutRegardToCase) {
    const std::vector<KindCase> cases = {
        {"http://example.com/", ContentKind::Link},
        {"HTTPS://EXAMPLE.COM", ContentKind::Link},
        {"hTtPs://example.com/a?b#c", ContentKind::Link},
        {"https://", ContentKind::Text},  // no host
        {"ftp://example.com/", ContentKind::Text},
        {"javascript:alert(1)", ContentKind::Text},
        {"WIFI:T:WPA;S:net;P:pass;;", ContentKind::Wifi},
        {"wifi:S:net;;", ContentKind::Wifi},
        {"BEGIN:VCARD\r\nVERSION:3.0\r\nFN:A\r\nEND:VCARD", ContentKind::Contact},
        {"begin:vcard\nfn:a\nend:vcard", ContentKind::Contact},
        {"MECARD:N:Owen,Sean;;", ContentKind::Contact},
        {"BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT", ContentKind::Event},
        {"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nEND:VCALENDAR",
         ContentKind::Event},
        {"BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR", ContentKind::Text},
        {"mailto:a@example.com", ContentKind::Mail},
        {"MAILTO:a@example.com", ContentKind::Mail},
        {"tel:+81-3-1234-5678", ContentKind::Phone},
        {"sms:+15105550101?body=hi", ContentKind::Sms},
        {"SMSTO:+15105550101:hi", ContentKind::Sms},
        {"geo:35.6586,139.7454", ContentKind::Place},
        {"otpauth://totp/A:b?secret=JBFHX9CSUMMI2IFV", ContentKind::OneTimePassword},
        {"OTPAUTH://hotp/x?secret=A&counter=1", ContentKind::OneTimePassword},
        {"こんにちは", ContentKind::Text},
        {"line one\nline two\ttab\r\n", ContentKind::Text},
        {"", ContentKind::Text},
        {" http://example.com/", ContentKind::Text},  // a scheme starts the text
        {"wifi", ContentKind::Text},
    };
    for (const KindCase& c : cases)
        EXPECT_EQ(KindOf(c.text), c.kind) << c.text;
}

// The check on the bytes outranks the scheme, as the link ending in ESC shows. Line feed, carriage
// return and tab are no such controls: the test above has them in a Text. The lengths are passed
// explicitly because a NUL inside a literal would otherwise end the string there.
TEST(KindOf, BytesThatAreNoUtf8TextOrHoldControlsAreBinary) {
    const std::vector<std::string> binary = {
        std::string("\x82\xa0", 2),                   // Shift-JIS あ
        std::string("abc\xff", 4),                    // a byte UTF-8 never uses
        std::string("\xc0\xaf", 2),                   // an overlong '/'
        std::string("\xe0\x80\xaf", 3),               // an overlong '/' in three bytes
        std::string("\xed\xa0\x80", 3),               // a surrogate
        std::string("\xf4\x90\x80\x80", 4),           // past U+10FFFF
        std::string("\xe3\x81", 2),                   // a sequence cut short
        std::string("a\0b", 3),                       // NUL
        std::string("https://example.com/\x1b", 21),  // ESC after a link
        std::string("\x7f", 1),                       // DEL
        std::string("\xc2\x85", 2),                   // U+0085, a C1 control
    };
    for (const std::string& text : binary) {
        // PrintToString escapes the bytes, which would be unreadable in the failure message if
        // written raw.
        EXPECT_EQ(KindOf(text), ContentKind::Binary) << ::testing::PrintToString(text);
    }
    EXPECT_EQ(KindOf("\xf0\x9f\x98\x80"), ContentKind::Text);  // U+1F600, four bytes
    // A replacement character that stands in the text itself is valid UTF-8. Decoding first and
    // then searching for U+FFFD would wrongly call this Binary.
    EXPECT_EQ(KindOf("\xef\xbf\xbd"), ContentKind::Text);      // U+FFFD
}

TEST(ContentKindLabel, EveryKindHasItsOwnName) {
    // Written out by hand, so a kind added to ContentKind has to be added here too before its
    // label is compared.
    const std::vector<ContentKind> kinds = {ContentKind::Text,  ContentKind::Link,
                                            ContentKind::Wifi,  ContentKind::Contact,
                                            ContentKind::Mail,  ContentKind::Phone,
                                            ContentKind::Sms,   ContentKind::Place,
                                            ContentKind::Event, ContentKind::OneTimePassword,
                                            ContentKind::Binary};
    std::vector<std::string> names;
    for (const ContentKind kind : kinds)
        names.emplace_back(ContentKindLabel(kind));
    // Compares each pair once, so two kinds that share a label fail whichever positions they have.
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t k = i + 1; k < names.size(); ++k)
            EXPECT_NE(names[i], names[k]);
    }
    // Index 1 is ContentKind::Link in the list above; reordering that list breaks this line.
    EXPECT_EQ(names[1], "リンク");
}

// ---- Wi-Fi ---------------------------------------------------------------------------------

struct WifiCase {
    std::string text;
    std::string ssid;
    // Kept as the text spells it: "wpa" is not turned into "WPA", and a missing T: gives an empty
    // string, not "nopass".
    std::string security;
    std::string password;
    // Set by H:true in either case of letters; H:false and a missing H: both give false.
    bool hidden;
};

// A field runs to the next semicolon without a backslash, so in S:\;;P: the first semicolon
// belongs to the name and the second ends it. Only the first colon separates key from value, which
// is why P:a:b gives "a:b". A lone backslash at the very end escapes nothing and is dropped.
TEST(ParseWifi, ReadsTheFieldsInAnyOrderWithTheirEscapesUndone) {
    const std::vector<WifiCase> cases = {
        {"WIFI:T:WPA;S:mynetwork;P:mypass;;", "mynetwork", "WPA", "mypass", false},
        {"WIFI:S:mynetwork;T:WEP;P:abc;H:true;;", "mynetwork", "WEP", "abc", true},
        {"WIFI:P:pw;H:false;S:cafe;T:WPA2;", "cafe", "WPA2", "pw", false},
        {"WIFI:S:open;T:nopass;;", "open", "nopass", "", false},
        {"WIFI:S:open;T:SAE;P:x", "open", "SAE", "x", false},  // no trailing ;;
        {"WIFI:S:lonely", "lonely", "", "", false},
        {"WIFI:", "", "", "", false},
        {"WIFI:;;", "", "", "", false},
        {R"(WIFI:S:a\;b\:c;P:x\\y\,z\"q;;)", "a;b:c", "", "x\\y,z\"q", false},
        {R"(WIFI:S:\;;P:\;\;;;)", ";", "", ";;", false},
        {"WIFI:S:ends with a backslash\\", "ends with a backslash", "", "", false},
        {"wifi:s:lower;t:wpa;p:case;h:TRUE;;", "lower", "wpa", "case", true},
        {"WIFI:S:カフェ;T:WPA;P:秘密;;", "カフェ", "WPA", "秘密", false},
        {"WIFI:S:colon:inside;P:a:b;;", "colon:inside", "", "a:b", false},
        // a name or password that could be read as hex, quoted to be taken as text
        {R"(WIFI:S:"ABCD";T:WPA;P:"0123";;)", "ABCD", "WPA", "0123", false},
        {R"(WIFI:S:"a\"";P:\"b\";;)", "a\"", "", "\"b\"", false},
        {R"(WIFI:S:"a\\";P:";;)", "a\\", "", "\"", false},
        // segno
        {R"(WIFI:T:WPA;S:My\;Net\:\"x\";P:p\\a\;s\:s,;H:true;)", "My;Net:\"x\"", "WPA", "p\\a;s:s,",
         true},
    };
    // Enclosing quotes must be recognised before escapes are undone. S:"a\"" loses its outer pair
    // and keeps the inner quote, while P:\"b\" has escaped quotes only and keeps both. A single
    // quote, as in P:", encloses nothing and stays.
    for (const WifiCase& c : cases) {
        const auto wifi = ParseWifi(c.text);
        // Asserted, not expected, because the lines below dereference the optional. A failure here
        // also ends the remaining cases.
        ASSERT_TRUE(wifi) << c.text;
        EXPECT_EQ(wifi->ssid, c.ssid) << c.text;
        EXPECT_EQ(wifi->security, c.security) << c.text;
        EXPECT_EQ(wifi->password, c.password) << c.text;
        EXPECT_EQ(wifi->hidden, c.hidden) << c.text;
    }
}

// An empty string and a near miss of the prefix give no result, but after a right prefix even odd
// content is accepted and read as far as it goes.
TEST(ParseWifi, RefusesOtherTextAndBearsHostileLengths) {
    EXPECT_FALSE(ParseWifi("WIF:S:x;;"));
    EXPECT_FALSE(ParseWifi(""));
    const std::string longName(4000, 'n');
    const auto wifi = ParseWifi("WIFI:S:" + longName + ";P:" + std::string(1000, ';'));
    ASSERT_TRUE(wifi);
    EXPECT_EQ(wifi->ssid, longName);
    // The first of the thousand semicolons ends the password at once, and the others are empty
    // fields that add nothing.
    EXPECT_EQ(wifi->password, "");
    const auto escapes = ParseWifi("WIFI:S:" + std::string(4001, '\\'));
    ASSERT_TRUE(escapes);
    // The 4001 backslashes form 2000 pairs, each giving one backslash, and the one left over is
    // dropped.
    EXPECT_EQ(escapes->ssid, std::string(2000, '\\'));
}

// ---- Contacts ------------------------------------------------------------------------------

TEST(ParseContact, ReadsAVcardThreeWithSeveralNumbersAndAddresses) {
    // segno
    const auto contact = ParseContact(
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;John\r\nFN:John Doe\r\nORG:Org\r\n"
        "EMAIL:a@b.example\r\nEMAIL:c@d.example\r\nTEL:+1 555\r\nTEL:+2\r\n"
        "URL:https://x.example/\r\nEND:VCARD\r\n");
    ASSERT_TRUE(contact);
    // Taken from FN, although N comes first in the card; N alone would have given "Doe John".
    EXPECT_EQ(contact->name, "John Doe");
    ASSERT_EQ(contact->phones.size(), 2u);
    EXPECT_EQ(contact->phones[0].number, "+1 555");
    EXPECT_EQ(contact->phones[1].number, "+2");
    // Repeated properties keep the order in which the card lists them.
    EXPECT_EQ(contact->emails, (std::vector<std::string>{"a@b.example", "c@d.example"}));
    EXPECT_EQ(contact->organization, "Org");
    EXPECT_EQ(contact->urls, (std::vector<std::string>{"https://x.example/"}));
}

struct PhoneCase {
    std::string line;
    std::string number;
    // The types in lower case, joined by commas, whichever way the line writes them; empty when it
    // has none.
    std::string type;
};

// Version 2.1 gives bare parameters, 3.0 a TYPE= that may be repeated, 4.0 a quoted list.
// TYPE=WORK;TYPE=FAX becomes "work,fax", while VALUE and PREF are no types and are left out. A
// value that is a tel: URI loses its scheme and what follows the semicolon. An empty TEL: still
// counts as one entry.
TEST(ParseContact, ReadsEachVersionsTelephoneTypes) {
    const std::vector<PhoneCase> cases = {
        {"TEL;HOME;VOICE:+1-555-0100", "+1-555-0100", "home,voice"},        // 2.1
        {"TEL;TYPE=work,voice:+1-555-0101", "+1-555-0101", "work,voice"},   // 3.0
        {"TEL;TYPE=WORK;TYPE=FAX:+1-555-0102", "+1-555-0102", "work,fax"},  // 3.0
        {"TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555-555-5555;ext=5555", "+1-555-555-5555",
         "voice,home"},  // 4.0
        {"TEL;VALUE=uri;PREF=1;TYPE=cell:tel:+81-90-1234-5678", "+81-90-1234-5678", "cell"},
        {"item1.TEL:03-1234-5678", "03-1234-5678", ""},  // a group
        {"TEL:", "", ""},
    };
    for (const PhoneCase& c : cases) {
        // The card says VERSION:4.0 for each of the lines, so the older forms must be recognised
        // by the line itself and not by the card's version.
        const auto contact =
            ParseContact("BEGIN:VCARD\nVERSION:4.0\nFN:x\n" + c.line + "\nEND:VCARD\n");
        ASSERT_TRUE(contact) << c.line;
        ASSERT_EQ(contact->phones.size(), 1u) << c.line;
        EXPECT_EQ(contact->phones[0].number, c.number) << c.line;
        EXPECT_EQ(contact->phones[0].type, c.type) << c.line;
    }
}

TEST(ParseContact, JoinsFoldedLinesAndUndoesEscapes) {
    // RFC 6350 3.2: a CRLF followed by one space or tab is removed.
    const auto contact = ParseContact(
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jo\r\n hn\r\n\t Doe\r\n"
        "ORG:ABC\\, Inc.;North American Division;Marketing\r\n"
        "EMAIL;TYPE=work:jo\r\n hn@example.com\r\nEND:VCARD\r\nFN:after the end\r\n");
    ASSERT_TRUE(contact);
    // Unfolding takes away the line break and exactly one character. "Jo", break, space, "hn"
    // gives "John"; then the tab goes with its break and the space after it stays as the gap
    // before "Doe". The FN after END:VCARD doesn't replace the name.
    EXPECT_EQ(contact->name, "John Doe");
    // Semicolons without a backslash separate the organization's units, which are joined with
    // spaces; the escaped comma is part of the first unit.
    EXPECT_EQ(contact->organization, "ABC, Inc. North American Division Marketing");
    // The fold falls in the middle of a word, so a space left behind by unfolding would spoil the
    // address.
    EXPECT_EQ(contact->emails, (std::vector<std::string>{"john@example.com"}));

    const auto escaped = ParseContact("BEGIN:VCARD\nFN:a\\;b\\,c\\nd\\\\e\nEND:VCARD");
    ASSERT_TRUE(escaped);
    // An escaped n becomes a real line feed, and the doubled backslash becomes one without making
    // an escape of the e after it. This card also has bare line feeds as line ends.
    EXPECT_EQ(escaped->name, "a;b,c\nd\\e");
}

TEST(ParseContact, DecodesVcardTwoQuotedPrintableValuesAcrossSoftBreaks) {
    // vCard 2.1 2.1.3: ENCODING=QUOTED-PRINTABLE, '=' at a line's end joins the next line.
    const auto contact = ParseContact(
        "BEGIN:VCARD\r\nVERSION:2.1\r\n"
        "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E5=B1=B1=E7=94=B0=\r\n"
        "=E5=A4=AA=E9=83=8E\r\n"
        "ORG;QUOTED-PRINTABLE:A=3DB=\r\nC\r\n"
        "TEL;CELL:090=1234\r\n"
        "EMAIL:a@example.com=\r\n"
        "END:VCARD\r\n");
    ASSERT_TRUE(contact);
    // The bytes before and after the soft break are joined with nothing between them: the first
    // line decodes to 山田, the second to 太郎.
    EXPECT_EQ(contact->name, "山田太郎");
    // Here the encoding is named without ENCODING=, as 2.1 allows. =3D decodes to an equals sign,
    // whereas the one at the line's end only joins "C" to it.
    EXPECT_EQ(contact->organization, "A=BC");
    ASSERT_EQ(contact->phones.size(), 1u);
    EXPECT_EQ(contact->phones[0].number, "090=1234");  // not quoted-printable
    // Without the encoding parameter an equals sign at the line's end is ordinary text. Treating
    // it as a soft break would draw the END:VCARD line into the address.
    EXPECT_EQ(contact->emails, (std::vector<std::string>{"a@example.com="}));
}

TEST(ParseContact, TakesTheNameFromNWhereFnIsMissing) {
    // RFC 6350 6.2.2: family; given; additional; prefixes; suffixes.
    const auto contact = ParseContact(
        "BEGIN:VCARD\nVERSION:2.1\nN:Stevenson;John;Philip,Paul;Dr.;Jr.,M.D.,A.C.P.\n"
        "END:VCARD");
    ASSERT_TRUE(contact);
    // Family, given and additional names are joined by spaces in the order of N, and prefixes and
    // suffixes are left out. The comma inside the additional names stays as written.
    EXPECT_EQ(contact->name, "Stevenson John Philip,Paul");
    const auto japanese = ParseContact("BEGIN:VCARD\nN:山田;太郎;;;\nEND:VCARD");
    ASSERT_TRUE(japanese);
    // Empty components add no space, so the three semicolons at the end leave nothing behind the
    // name.
    EXPECT_EQ(japanese->name, "山田 太郎");
    const auto empty = ParseContact("BEGIN:VCARD\r\nEND:VCARD\r\n");
    // A card without any property is still a contact, with empty fields; a caller can't take a
    // result to mean that there is a name.
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, "");
    EXPECT_TRUE(empty->phones.empty());
    EXPECT_TRUE(empty->emails.empty());
}

TEST(ParseContact, ReadsAMecard) {
    // segno
    const auto contact = ParseContact(
        "MECARD:N:Owen,Sean;TEL:+1 555;TEL:+2;EMAIL:a@b.example;URL:https\\://x.example/;;");
    ASSERT_TRUE(contact);
    // In a MECARD the comma separates family and given name and becomes a space.
    EXPECT_EQ(contact->name, "Owen Sean");
    ASSERT_EQ(contact->phones.size(), 2u);
    EXPECT_EQ(contact->phones[0].number, "+1 555");
    EXPECT_EQ(contact->phones[1].number, "+2");
    EXPECT_EQ(contact->emails, (std::vector<std::string>{"a@b.example"}));
    // The colon is escaped in the text, and the backslash has to go for the address to work.
    EXPECT_EQ(contact->urls, (std::vector<std::string>{"https://x.example/"}));

    const auto escaped = ParseContact(R"(MECARD:ORG:A\;B\:C;N:x\,y;EMAIL:e@x;;)");
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->organization, "A;B:C");
    // The escaped comma belongs to the name, so the split at commas must not see it, in contrast
    // to "Owen,Sean" above.
    EXPECT_EQ(escaped->name, "x,y");
    EXPECT_EQ(escaped->emails, (std::vector<std::string>{"e@x"}));
    const auto bare = ParseContact("MECARD:");
    // The header is enough to be accepted, as with an empty vCard.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->name, "");
}

TEST(ParseContact, RefusesOtherTextAndBearsHostileLengths) {
    EXPECT_FALSE(ParseContact("VCARD"));
    EXPECT_FALSE(ParseContact("N:x"));
    const std::string longName(4000, 'x');
    // The line of semicolons has no colon and so names no property; it is passed over without
    // ending the card or touching the name.
    const auto card =
        ParseContact("BEGIN:VCARD\nFN:" + longName + "\n" + std::string(1000, ';') + "\nEND:VCARD");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, longName);
    // Each round adds one letter and a fold, so the value is spread over a thousand continuation
    // lines. The card also has no END:VCARD, which must not cost it the name.
    std::string folded = "BEGIN:VCARD\nFN:";
    for (int i = 0; i < 1000; ++i)
        folded += "a\n ";
    const auto unfolded = ParseContact(folded);
    ASSERT_TRUE(unfolded);
    EXPECT_EQ(unfolded->name, std::string(1000, 'a'));
    // The thousand semicolons are empty fields before the first real one; they must not be taken
    // for the double semicolon that ends a MECARD.
    const auto mecard = ParseContact("MECARD:" + std::string(1000, ';') + "N:" + longName);
    ASSERT_TRUE(mecard);
    EXPECT_EQ(mecard->name, longName);
}

// The contact has a single name, so the whole of it goes into the first component of N and the
// other four stay empty. Its semicolon has to be escaped there, or a reader would split the name
// at it.
TEST(VcardOf, WritesAVcardThreeWithCrlfLinesAndEscapedValues) {
    ContactContent contact;
    contact.name = "Doe, John; Jr.";
    // A type stands before the colon of its line, where a line break or another colon would start
    // something new. Both are taken out, so "home\r\nX-EVIL:1" is written as "homeX-EVIL1".
    contact.phones = {{"+1 555 0100", "work,voice"}, {"03-1234-5678", "home\r\nX-EVIL:1"}};
    contact.emails = {"john@example.com"};
    // Text values keep their line break, written as a backslash and n, and a backslash is doubled
    // so that the two can be told apart when read back.
    contact.organization = "A\\B\nC";
    // An address is not a text value: its comma stays unescaped, and its line break is removed
    // instead of written as an escape. Kept, the break would end the card early.
    contact.urls = {"https://example.com/a,b\r\nEND:VCARD"};
    EXPECT_EQ(VcardOf(contact),
              "BEGIN:VCARD\r\n"
              "VERSION:3.0\r\n"
              "N:Doe\\, John\\; Jr.;;;;\r\n"
              "FN:Doe\\, John\\; Jr.\r\n"
              "TEL;TYPE=work,voice:+1 555 0100\r\n"
              "TEL;TYPE=homeX-EVIL1:03-1234-5678\r\n"
              "EMAIL;TYPE=internet:john@example.com\r\n"
              "ORG:A\\\\B\\nC\r\n"
              "URL:https://example.com/a,bEND:VCARD\r\n"
              "END:VCARD\r\n");
}

TEST(VcardOf, FoldsLongLinesWithoutCuttingACharacter) {
    ContactContent contact;
    contact.name = std::string(100, 'a');
    std::string card = VcardOf(contact);
    // "FN:" and 72 letters fill the first 75 octets; the rest follows after CRLF and a space.
    EXPECT_NE(card.find("\r\nFN:" + std::string(72, 'a') + "\r\n " + std::string(28, 'a') + "\r\n"),
              std::string::npos)
        << card;

    contact.name.clear();
    // Forty characters take 120 octets. After "FN:" 24 of them fit, 3 + 72 = 75, and the other 16
    // take 48 octets on the next line. In the N line, with its shorter prefix, the 75th octet
    // falls inside a character, so counting octets alone would cut it.
    for (int i = 0; i < 40; ++i)
        contact.name += "あ";  // three octets each
    card = VcardOf(contact);
    // "FN:" and 24 characters make 75 octets.
    std::string first = "FN:";
    for (int i = 0; i < 24; ++i)
        first += "あ";
    // The search stops after the continuation's space, as the rest is checked by reading the card
    // back.
    EXPECT_NE(card.find("\r\n" + first + "\r\n "), std::string::npos) << card;
    const auto back = ParseContact(card);
    ASSERT_TRUE(back);
    // Reading back joins the folded lines, so a lost, doubled or split character would show here.
    EXPECT_EQ(back->name, contact.name);
}

// The name and the organization hold characters that need escapes, so writing and reading must
// agree on them: an escape undone twice or not at all changes the name. The name comes back whole
// because FN holds it undivided.
TEST(VcardOf, ReadsBackAsTheSameContact) {
    ContactContent contact;
    contact.name = "山田 太郎; \\ ,";
    contact.phones = {{"+81-3-1234-5678", "work"}};
    contact.emails = {"taro@example.jp", "t@example.com"};
    contact.organization = "株式会社, 例";
    contact.urls = {"https://example.jp/"};
    const auto back = ParseContact(VcardOf(contact));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->name, contact.name);
    ASSERT_EQ(back->phones.size(), 1u);
    EXPECT_EQ(back->phones[0].number, "+81-3-1234-5678");
    EXPECT_EQ(back->phones[0].type, "work");
    EXPECT_EQ(back->emails, contact.emails);
    EXPECT_EQ(back->organization, contact.organization);
    EXPECT_EQ(back->urls, contact.urls);
}

// ---- Events --------------------------------------------------------------------------------

struct TimeCase {
    std::string line;
    // The text for display: the time as the line gives it, or the raw value where it is no valid
    // date.
    std::string shown;
};

// Seconds are shown only when they are not zero, so 130000 gives "13:00" and 130530 gives
// "13:05:30". A final Z adds UTC and a TZID its own name; the hours are not converted. A month 13
// or an hour 25 leaves the whole value as written, without a partly formatted result.
TEST(ParseEvent, ShowsTheStartAsADateAndTime) {
    const std::vector<TimeCase> cases = {
        {"DTSTART:20270104T130000", "2027-01-04 13:00"},
        {"DTSTART:20270104T130000Z", "2027-01-04 13:00 UTC"},
        {"DTSTART;VALUE=DATE:20270104", "2027-01-04"},
        {"DTSTART:20270104T130530", "2027-01-04 13:05:30"},
        {"DTSTART;TZID=Asia/Tokyo:20270104T090000", "2027-01-04 09:00 Asia/Tokyo"},
        {"DTSTART:20271304T130000", "20271304T130000"},  // no thirteenth month
        {"DTSTART:20270104T250000", "20270104T250000"},
        {"DTSTART:2027-01-04", "2027-01-04"},  // as written
        {"DTSTART:tomorrow", "tomorrow"},
        {"DTSTART:", ""},
    };
    // The line is put into a minimal event of its own, which shows that a start is read without a
    // summary or an end.
    for (const TimeCase& c : cases) {
        const auto event = ParseEvent("BEGIN:VEVENT\r\n" + c.line + "\r\nEND:VEVENT\r\n");
        ASSERT_TRUE(event) << c.line;
        EXPECT_EQ(event->start, c.shown) << c.line;
    }
}

TEST(ParseEvent, ReadsTheEventsFieldsInsideACalendar) {
    // RFC 5545 3.6.1, with a folded SUMMARY (3.1) and an alarm whose fields are its own.
    const std::string text =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Example//EN\r\n"
        "BEGIN:VEVENT\r\nUID:19970901T130000Z-123401@example.com\r\n"
        "DTSTAMP:19970901T130000Z\r\nDTSTART:19970903T163000Z\r\nDTEND:19970903T190000Z\r\n"
        "SUMMARY:Annual Employee\r\n  Review\r\nLOCATION:Room 1\\, Building 2\\;East\r\n"
        "BEGIN:VALARM\r\nACTION:EMAIL\r\nSUMMARY:the alarm\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    const auto event = ParseEvent(text);
    ASSERT_TRUE(event);
    // The alarm's SUMMARY comes later in the text and must not replace this one. The fold takes
    // one of the two spaces before "Review", and the other separates the words.
    EXPECT_EQ(event->summary, "Annual Employee Review");
    EXPECT_EQ(event->start, "1997-09-03 16:30 UTC");
    EXPECT_EQ(event->end, "1997-09-03 19:00 UTC");
    EXPECT_EQ(event->location, "Room 1, Building 2;East");
    EXPECT_EQ(event->calendar, text);  // a calendar is saved as written
}

TEST(ParseEvent, WrapsALoneEventInACalendarToSave) {
    // The text has bare line feeds and a line after END:VEVENT. The saved calendar has CRLF
    // throughout and stops at the event's end.
    const auto event =
        ParseEvent("BEGIN:VEVENT\nSUMMARY:会議\nDTSTART:20270104T130000\nEND:VEVENT\nafter");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->summary, "会議");
    EXPECT_EQ(event->end, "");
    EXPECT_EQ(event->location, "");
    EXPECT_EQ(event->calendar,
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velmira//QR Code reader//JA\r\n"
              "BEGIN:VEVENT\r\nSUMMARY:会議\r\nDTSTART:20270104T130000\r\nEND:VEVENT\r\n"
              "END:VCALENDAR\r\n");

    // Without its own END:VEVENT the event runs to the end of the text, and the missing line is
    // added so that the saved calendar is properly closed.
    const auto unended = ParseEvent("BEGIN:VEVENT\r\nSUMMARY:x");
    ASSERT_TRUE(unended);
    EXPECT_EQ(unended->calendar,
              "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Velmira//QR Code reader//JA\r\n"
              "BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
}

TEST(ParseEvent, RefusesOtherTextAndBearsHostileLengths) {
    // A calendar alone is not enough; without a VEVENT in it there is no event to give.
    EXPECT_FALSE(ParseEvent("BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR"));
    EXPECT_FALSE(ParseEvent("SUMMARY:x"));
    const std::string longTitle(4000, 't');
    const auto event =
        ParseEvent("BEGIN:VEVENT\nSUMMARY:" + longTitle + "\n" + std::string(1000, ';') +
                   "\nDTSTART:" + std::string(1000, '9') + "\nEND:VEVENT");
    ASSERT_TRUE(event);
    EXPECT_EQ(event->summary, longTitle);
    // A run of a thousand digits is no date, so it comes back unchanged and is never turned into a
    // number that could overflow.
    EXPECT_EQ(event->start, std::string(1000, '9'));
    // A thousand alarms are opened and none is closed, so the SUMMARY belongs to the innermost one
    // and the event's own stays empty. The depth must be tracked without failing at such a
    // nesting.
    std::string nested = "BEGIN:VEVENT\n";
    for (int i = 0; i < 1000; ++i)
        nested += "BEGIN:VALARM\n";
    nested += "SUMMARY:deep\n";
    const auto deep = ParseEvent(nested);
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->summary, "");
}

// ---- One-time passwords --------------------------------------------------------------------

TEST(ParseOneTimePassword, ReadsTheKeyUri) {
    const auto key = ParseOneTimePassword(
        "otpauth://totp/ACME%20Co:john.doe@email.com?secret=HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ"
        "&issuer=ACME%20Co&algorithm=SHA256&digits=8&period=60");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->type, "totp");
    // The label is the decoded path, issuer and account together; the part after its colon becomes
    // the account.
    EXPECT_EQ(key->label, "ACME Co:john.doe@email.com");
    EXPECT_EQ(key->issuer, "ACME Co");
    EXPECT_EQ(key->account, "john.doe@email.com");
    EXPECT_EQ(key->algorithm, "SHA256");
    EXPECT_EQ(key->digits, 8);
    EXPECT_EQ(key->period, 60);
    EXPECT_EQ(key->secret, "HXDMVJECJJWSRB3HWIZR4IFUGFTMXBOZ");
    // Without a counter parameter the optional stays empty, which keeps it apart from a counter of
    // 0.
    EXPECT_FALSE(key->counter);
}

TEST(ParseOneTimePassword, FallsBackToTheFormatsDefaults) {
    const auto key = ParseOneTimePassword(
        "otpauth://totp/Example%3A%20alice@google.com?secret="
        "JBFHX9CSUMMI2IFV&digits=x&period=-5");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->label, "Example: alice@google.com");
    EXPECT_EQ(key->issuer, "Example");  // from the label
    EXPECT_EQ(key->account, "alice@google.com");
    EXPECT_EQ(key->algorithm, "SHA1");
    // "x" is no number and -5 no possible period, so both fall back to the default and the key is
    // still accepted.
    EXPECT_EQ(key->digits, 6);
    EXPECT_EQ(key->period, 30);
    const auto counter = ParseOneTimePassword("OTPAUTH://HOTP/alice?secret=A&counter=42");
    ASSERT_TRUE(counter);
    // The type is given in lower case however the text writes it, so callers can compare it
    // directly.
    EXPECT_EQ(counter->type, "hotp");
    EXPECT_EQ(counter->account, "alice");
    // A label without a colon is all account, and with no issuer parameter the issuer stays empty.
    EXPECT_EQ(counter->issuer, "");
    EXPECT_EQ(counter->counter, 42);
    const auto bare = ParseOneTimePassword("otpauth://totp/");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->secret, "");
    EXPECT_FALSE(ParseOneTimePassword("otpauth://push/x?secret=A"));
    EXPECT_FALSE(ParseOneTimePassword("otpauth://totp"));
    EXPECT_FALSE(ParseOneTimePassword("https://totp/x"));
    const auto hostile = ParseOneTimePassword("otpauth://totp/" + std::string(4000, '%') + "?" +
                                              std::string(1000, '&') + "secret=S");
    ASSERT_TRUE(hostile);
    // A percent sign without two hex digits after it is no escape and stays as it is, so the label
    // keeps all its 4000 characters.
    EXPECT_EQ(hostile->label, std::string(4000, '%'));
    // The thousand empty parameters before it are skipped.
    EXPECT_EQ(hostile->secret, "S");
}

// ---- Links ---------------------------------------------------------------------------------

struct LinkCase {
    std::string text;
    std::string scheme;
    // The name in ASCII and lower case, without user, port or path; labels in other scripts are in
    // their xn-- form.
    std::string host;
    // The same name with its xn-- labels decoded for reading.
    std::string shownHost;
    // Judged over the whole host, not label by label: a Greek name before the Latin "example"
    // counts as mixed, "пример.пример" does not. Han and kana with Latin letters and digits are
    // let through.
    bool mixedScripts;
    bool userBeforeHost;
};

TEST(ParseLink, GivesTheHostAsContactedAndAsShown) {
    const std::vector<LinkCase> cases = {
        {"https://example.com/path?q=1#f", "https", "example.com", "example.com", false, false},
        {"HTTP://EXAMPLE.COM:8080/", "http", "example.com", "example.com", false, false},
        {"https://example.com?x", "https", "example.com", "example.com", false, false},
        // RFC 3492 punycode of "bücher"
        {"https://xn--bcher-kva.example/", "https", "xn--bcher-kva.example", "bücher.example",
         false, false},
        {"https://bücher.example/", "https", "xn--bcher-kva.example", "bücher.example", false,
         false},
        // a Cyrillic а (U+0430) among Latin letters
        {"https://xn--pple-43d.com/", "https", "xn--pple-43d.com", "\xd0\xb0pple.com", true, false},
        {"https://xn--pypal-4ve.com/", "https", "xn--pypal-4ve.com", "p\xd0\xb0ypal.com", true,
         false},
        // Greek and Cyrillic names, each of one script, before a Latin top-level domain
        {"https://xn--hxajbheg2az3al.example/", "https", "xn--hxajbheg2az3al.example",
         "παράδειγμα.example", true, false},
        {"https://xn--e1afmkfd.xn--e1afmkfd/", "https", "xn--e1afmkfd.xn--e1afmkfd",
         "пример.пример", false, false},
        // RFC 3492 7.1 (L): Han, Latin and a digit, as Japanese is written
        {"http://xn--3b-ww4c5e180e575a65lsy2b.jp/", "http", "xn--3b-ww4c5e180e575a65lsy2b.jp",
         "3年b組金八先生.jp", false, false},
        {"https://bank.example@evil.example/", "https", "evil.example", "evil.example", false,
         true},
        {"https://user:pw@host.example:443/", "https", "host.example", "host.example", false, true},
        {"https://a@b@c.example/", "https", "c.example", "c.example", false, true},
        {"https://evil.example/@bank.example", "https", "evil.example", "evil.example", false,
         false},
        {"http://[2001:db8::1]:8080/", "http", "[2001:db8::1]", "[2001:db8::1]", false, false},
        {"http://192.0.2.1/", "http", "192.0.2.1", "192.0.2.1", false, false},
        {"https://%65xample.com/", "https", "example.com", "example.com", false, false},
    };
    for (const LinkCase& c : cases) {
        const auto link = ParseLink(c.text);
        ASSERT_TRUE(link) << c.text;
        // The address stays exactly as the text has it, capitals, user and port included; only the
        // separate fields are normalised.
        EXPECT_EQ(link->address, c.text);
        EXPECT_EQ(link->scheme, c.scheme) << c.text;
        EXPECT_EQ(link->host, c.host) << c.text;
        EXPECT_EQ(link->shownHost, c.shownHost) << c.text;
        EXPECT_EQ(link->mixedScripts, c.mixedScripts) << c.text;
        EXPECT_EQ(link->userBeforeHost, c.userBeforeHost) << c.text;
        EXPECT_EQ(link->Warns(), c.mixedScripts || c.userBeforeHost) << c.text;
    }
}

// A host is required: a port or a user alone is refused. So is an IPv6 bracket that is never
// closed, or a missing "//". Escapes are decoded before the host is judged, so %40 and %2F count
// as the @ and the slash they stand for, and %E3%81 is an incomplete UTF-8 sequence.
TEST(ParseLink, RefusesWhatIsNoHttpAddress) {
    const std::vector<std::string> refused = {
        "",
        "https://",
        "http:///path",
        "https://:443/",
        "https://user@/",
        "ftp://example.com/",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https:example.com",
        "http://[::1/",
        "https://exa mple.com/",
        "http://a\\b.example/",
        "mailto:a@example.com",
        // a browser ends the host at the backslash: evil.example
        "https://evil.example\\@bank.example/",
        // delimiters hidden as %XX, and bytes that are no host
        "https://evil.example%40bank.example/",
        "https://a%2Fb.example/",
        "https://a%00.example/",
        "https://\xff.example/",
        "https://%E3%81.example/",
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(ParseLink(text)) << text;
    // Whatever stands before the last @ is user part, so neither its length nor the other 999
    // signs reach the host.
    const auto hostile = ParseLink("https://" + std::string(4000, 'a') + "." +
                                   std::string(1000, '@') + "x.example/");
    ASSERT_TRUE(hostile);
    EXPECT_TRUE(hostile->userBeforeHost);
    EXPECT_EQ(hostile->host, "x.example");
}

// ---- mailto:, tel:, sms:, geo: -------------------------------------------------------------

struct MailCase {
    std::string text;
    // The addresses before the question mark come first, then those of a to parameter.
    std::vector<std::string> to;
    std::string subject;
    std::string body;
};

// Parameter names are matched without regard to case and their values are percent-decoded, so
// %0D%0A in a body becomes a real line break. The cc address is not counted among the recipients.
// A bare "mailto:" is accepted with nothing filled in.
TEST(ParseMail, ReadsTheAddressesSubjectAndBody) {
    // RFC 6068 section 6.1 and 6.2 examples
    const std::vector<MailCase> cases = {
        {"mailto:chris@example.com", {"chris@example.com"}, "", ""},
        {"mailto:infobot@example.com?subject=current-issue",
         {"infobot@example.com"},
         "current-issue",
         ""},
        {"mailto:infobot@example.com?body=send%20current-issue",
         {"infobot@example.com"},
         "",
         "send current-issue"},
        {"mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index",
         {"infobot@example.com"},
         "",
         "send current-issue\r\nsend index"},
        {"mailto:?to=joe@example.com&cc=bob@example.com&body=hello",
         {"joe@example.com"},
         "",
         "hello"},
        {"mailto:joe@example.com,bob@example.com?to=ann@example.com",
         {"joe@example.com", "bob@example.com", "ann@example.com"},
         "",
         ""},
        {"mailto:%22not%40me%22@example.org", {"\"not@me\"@example.org"}, "", ""},
        {"MAILTO:a@example.com?SUBJECT=%E3%81%82", {"a@example.com"}, "あ", ""},
        {"mailto:", {}, "", ""},
    };
    for (const MailCase& c : cases) {
        const auto mail = ParseMail(c.text);
        ASSERT_TRUE(mail) << c.text;
        EXPECT_EQ(mail->to, c.to) << c.text;
        EXPECT_EQ(mail->subject, c.subject) << c.text;
        EXPECT_EQ(mail->body, c.body) << c.text;
    }
    EXPECT_FALSE(ParseMail("mail:a@example.com"));
    const auto hostile = ParseMail("mailto:" + std::string(1000, ',') + "a@x?" +
                                   std::string(1000, '&') + "subject=" + std::string(4000, 's'));
    ASSERT_TRUE(hostile);
    // The empty entries between the thousand commas are dropped, not returned as empty addresses.
    EXPECT_EQ(hostile->to, (std::vector<std::string>{"a@x"}));
    EXPECT_EQ(hostile->subject, std::string(4000, 's'));
}

// The number ends at the first semicolon, and what is left is percent-decoded: %2B81%203 becomes
// "+81 3". Hyphens and spaces stay, as the number is not normalised.
TEST(ParsePhone, ReadsTheNumberWithoutItsParameters) {
    // RFC 3966 section 6 examples
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tel:+1-201-555-0123", "+1-201-555-0123"},
        {"tel:7042;phone-context=example.com", "7042"},
        {"tel:863-1234;phone-context=+1-914-555", "863-1234"},
        {"TEL:+81-3-1234-5678;ext=22", "+81-3-1234-5678"},
        {"tel:%2B81%203", "+81 3"},
    };
    for (const auto& [text, number] : cases) {
        const auto phone = ParsePhone(text);
        ASSERT_TRUE(phone) << text;
        EXPECT_EQ(phone->number, number) << text;
    }
    // In contrast to mailto: and sms:, a text without a number is refused, also when parameters
    // follow.
    EXPECT_FALSE(ParsePhone("tel:"));
    EXPECT_FALSE(ParsePhone("tel:;ext=1"));
    EXPECT_FALSE(ParsePhone("telephone"));
}

struct SmsCase {
    std::string text;
    std::vector<std::string> numbers;
    std::string body;
};

// The two schemes mark the body differently. In sms: it is the body parameter, percent-decoded,
// and parameters behind a semicolon are dropped from the number. In smsto: it is all that follows
// the colon after the number, so "a:b" keeps its own colon. A body without any number is accepted.
TEST(ParseSms, ReadsTheNumbersAndBody) {
    // RFC 5724 section 2.5 examples, and SMSTO:number:body as phones write it
    const std::vector<SmsCase> cases = {
        {"sms:+15105550101", {"+15105550101"}, ""},
        {"sms:+15105550101,+15105550102", {"+15105550101", "+15105550102"}, ""},
        {"sms:+15105550101?body=hello%20there", {"+15105550101"}, "hello there"},
        {"sms:+15105550101;phone-context=x?body=a", {"+15105550101"}, "a"},
        {"SMSTO:+15105550101:hello there", {"+15105550101"}, "hello there"},
        {"smsto:+15105550101:a:b", {"+15105550101"}, "a:b"},
        {"smsto:+15105550101", {"+15105550101"}, ""},
        {"sms:?body=x", {}, "x"},
    };
    for (const SmsCase& c : cases) {
        const auto sms = ParseSms(c.text);
        ASSERT_TRUE(sms) << c.text;
        EXPECT_EQ(sms->numbers, c.numbers) << c.text;
        EXPECT_EQ(sms->body, c.body) << c.text;
    }
    EXPECT_FALSE(ParseSms("smss:+1"));
}

struct PlaceCase {
    std::string text;
    double latitude;
    double longitude;
    // Empty when the text gives no third coordinate, which is not the same as an altitude of 0.
    std::optional<double> altitude;
};

// The limits themselves are valid, as geo:90,-180 shows. Parameters after a semicolon or a
// question mark are ignored, among them crs and u.
TEST(ParsePlace, ReadsTheCoordinates) {
    // RFC 5870 section 6.2 examples, and segno's geo text
    const std::vector<PlaceCase> cases = {
        {"geo:13.4125,103.8667", 13.4125, 103.8667, std::nullopt},
        {"geo:48.2010,16.3695,183", 48.2010, 16.3695, 183},
        {"geo:48.198634,16.371648;crs=wgs84;u=40", 48.198634, 16.371648, std::nullopt},
        {"geo:35.6586,139.7454", 35.6586, 139.7454, std::nullopt},
        {"GEO:-33.8568,151.2153?z=10", -33.8568, 151.2153, std::nullopt},
        {"geo:90,-180,-12.5", 90, -180, -12.5},
    };
    for (const PlaceCase& c : cases) {
        const auto place = ParsePlace(c.text);
        ASSERT_TRUE(place) << c.text;
        EXPECT_DOUBLE_EQ(place->latitude, c.latitude) << c.text;
        EXPECT_DOUBLE_EQ(place->longitude, c.longitude) << c.text;
        // The optionals are compared exactly; this works because 183 and -12.5 have exact binary
        // forms, unlike the coordinates above.
        EXPECT_EQ(place->altitude, c.altitude) << c.text;
    }
    // Just past the range, 91 and 181, too few or too many values, and a space are all refused.
    // 1e400 overflows a double. "nan" and "inf" need care, since number parsers often accept them,
    // and a NaN is neither above nor below any limit, so a plain range comparison can let it
    // through.
    const std::vector<std::string> refused = {
        "geo:",        "geo:1",     "geo:91,0",
        "geo:0,181",   "geo:a,b",   "geo:1,2,3,4",
        "geo:1,2,x",   "geo: 1,2",  "geo:" + std::string(4000, '1') + ",0",
        "geo:1e400,0", "geo:nan,0", "geo:0,inf",
        "geo:0,0,nan",
    };
    for (const std::string& text : refused)
        EXPECT_FALSE(ParsePlace(text)) << text;
}

// ---- Every parser on cut and damaged texts -------------------------------------------------

// Each prefix of each format, and each with one byte replaced by a delimiter of the formats, is
// read without a throw (and, in the sanitizer build, without a read out of range); what a parser
// accepts keeps to its own format.
TEST(ContentParsers, ReadCutAndDamagedTextsWithoutFault) {
    const std::vector<std::string> samples = {
        R"(WIFI:T:WPA;S:My\;Net\:\"x\";P:p\\a\;s\:s,;H:true;;)",
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jo\r\n hn\r\nN:Doe;John;;;\r\n"
        "TEL;VALUE=uri;TYPE=\"voice,home\":tel:+1-555;ext=5\r\nEMAIL:a@b\r\n"
        "FN;ENCODING=QUOTED-PRINTABLE:=E5=B1=\r\n=B1\r\nEND:VCARD\r\n",
        "MECARD:N:Owen,Sean;TEL:+1;EMAIL:a@b;URL:https\\://x/;;",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;TZID=X:20270104T130000\r\n"
        "DTEND:20270104T140000Z\r\nSUMMARY:a\\,b\r\n c\r\nBEGIN:VALARM\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n",
        "otpauth://totp/A%20B:c@d?secret=JBSWY3DP&issuer=A&digits=8&period=60&counter=1",
        "https://user@xn--bcher-kva.example:443/p?q#f",
        "http://[2001:db8::1]:80/",
        "mailto:a@b,c@d?to=e@f&subject=%E3%81%82&body=x",
        "tel:+1-201-555-0123;ext=1",
        "sms:+1,+2?body=a%20b",
        "SMSTO:+1:body",
        "geo:48.2010,16.3695,183;crs=wgs84",
    };
    // Besides the delimiters there are two bytes that break UTF-8 when put between ASCII: a lone
    // continuation byte and one that never occurs in it.
    const std::string delimiters = ";:,\\%=@[]?&/\r\n \"\x80\xff";
    // A throw escaping a parser fails the test as well.
    auto readAll = [](const std::string& text) {
        // Each parser is called whatever kind is found, since it has to turn away text of other
        // formats by itself.
        const ContentKind kind = KindOf(text);
        const auto wifi = ParseWifi(text);
        if (const auto contact = ParseContact(text)) {
            // However damaged the values are, what is written from them must start as a card.
            EXPECT_TRUE(VcardOf(*contact).starts_with("BEGIN:VCARD\r\n")) << text;
        }
        const auto event = ParseEvent(text);
        const auto key = ParseOneTimePassword(text);
        const auto link = ParseLink(text);
        (void)ParseMail(text);
        (void)ParsePhone(text);
        (void)ParseSms(text);
        const auto place = ParsePlace(text);
        if (link) {
            EXPECT_TRUE(link->scheme == "http" || link->scheme == "https") << text;
        }
        if (key) {
            EXPECT_TRUE(key->type == "totp" || key->type == "hotp") << text;
        }
        if (place) {
            // A NaN would fail this comparison as well, so it also rules out coordinates that are
            // no numbers.
            EXPECT_LE(std::abs(place->latitude), 90) << text;
            EXPECT_LE(std::abs(place->longitude), 180) << text;
        }
        // Binary is left out because KindOf judges all the bytes first: with \xff in its password
        // a WIFI: text is Binary, whether or not ParseWifi still reads it.
        if (wifi && kind != ContentKind::Binary) {
            EXPECT_EQ(kind, ContentKind::Wifi) << text;
        }
        if (event) {
            EXPECT_TRUE(event->calendar.starts_with("BEGIN:VCALENDAR\r\n")) << text;
            // Holds for a calendar cut off before its END line too, so ParseEvent may only return
            // an event whose calendar is complete.
            EXPECT_TRUE(event->calendar.ends_with("END:VCALENDAR\r\n")) << text;
        }
    };
    for (const std::string& sample : samples) {
        // The bound is inclusive, so both the empty text and the whole sample are read.
        for (size_t length = 0; length <= sample.size(); ++length) {
            readAll(sample.substr(0, length));
        }
        for (size_t at = 0; at < sample.size(); ++at) {
            for (const char delimiter : delimiters) {
                // A fresh copy each time, so exactly one byte differs from the sample and its
                // length stays the same. The geo sample of 33 bytes thus gives 33 × 18 = 594
                // damaged texts, besides its 34 prefixes.
                std::string damaged = sample;
                damaged[at] = delimiter;
                readAll(damaged);
            }
        }
    }
}

}  // namespace
}  // namespace velmira::app

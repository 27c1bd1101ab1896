/*
 * Builds random QR symbols together with the UTF-8 text a reader must give back for them.
 * MakeSymbolCase picks one of three builders: one segment, several segments of mixed modes, or a
 * text that libqrencode splits itself. Each works out the room in bits from the version and level,
 * draws text to suit, and keeps the encoder's bytes and the expected UTF-8 side by side. The
 * builders draw from the caller's RandomText, so adding, removing or reordering draws changes what
 * a given seed produces.
 */
#include "tests/roundtrip/SymbolCases.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include "tests/roundtrip/DataCapacity.h"
#include "tests/roundtrip/SymbolDecoding.h"

namespace velmira::testing::roundtrip {

namespace {

// One segment in two forms: the bytes handed to the encoder and the same text in UTF-8. They
// differ for Shift-JIS content, so the expected text can't be taken from the encoded bytes.
struct SegmentText {
    Segment Data;
    std::string Utf8;
};

// MixedSegments indexes this list with a number drawn from 0 to 4, so those bounds must change
// along with its length.
constexpr std::array kSingleSegmentContents{Content::Numeric, Content::Alphanumeric, Content::Byte,
                                            Content::Kanji, Content::ShiftJisBytes};

// Byte and ShiftJisBytes share the 8-bit mode, so the mode alone doesn't tell which text to draw.
// Segments and EncoderSplit have no single mode and throw.
QRencodeMode ModeOf(Content content) {
    switch (content) {
        case Content::Numeric:
            return QR_MODE_NUM;
        case Content::Alphanumeric:
            return QR_MODE_AN;
        case Content::Byte:
        case Content::ShiftJisBytes:
            return QR_MODE_8;
        case Content::Kanji:
            return QR_MODE_KANJI;
        default:
            throw std::invalid_argument("not a single-segment content");
    }
}

// `count` characters of the mode: digits, alphanumeric characters, bytes, or Kanji.
SegmentText RandomSegment(Content content, int count, RandomText& random) {
    switch (content) {
        case Content::Numeric: {
            const std::string s = random.Digits(count);
            return {{QR_MODE_NUM, s}, s};
        }
        case Content::Alphanumeric: {
            const std::string s = random.Alphanumeric(count);
            return {{QR_MODE_AN, s}, s};
        }
        case Content::Byte: {
            const std::string s = random.Ascii(count);
            return {{QR_MODE_8, s}, s};
        }
        case Content::Kanji: {
            const JapaneseText t = random.DoubleByte(count);
            return {{QR_MODE_KANJI, t.ShiftJis}, t.Utf8};
        }
        case Content::ShiftJisBytes: {
            const JapaneseText t = random.ShiftJisBytes(count);
            return {{QR_MODE_8, t.ShiftJis}, t.Utf8};
        }
        default:
            throw std::invalid_argument("not a single-segment content");
    }
}

// As many characters as `fill` of the room asks for, at least one; a few for fill 0.
int CountFor(int most, double fill, RandomText& random) {
    if (fill <= 0.0) return std::min(most, random.Uniform(1, 5));
    // The product is cut down, not rounded: 17 at fill 0.85 is 14.45 and gives 14. The lower bound
    // matters when little fits: 5 at fill 0.1 would give 0, an empty segment.
    return std::max(1, static_cast<int>(most * fill));
}

std::string ModeName(QRencodeMode mode) {
    switch (mode) {
        case QR_MODE_NUM:
            return "numeric";
        case QR_MODE_AN:
            return "alphanumeric";
        case QR_MODE_8:
            return "byte";
        case QR_MODE_KANJI:
            return "Kanji";
        default:
            return "?";
    }
}

// Joins the expected texts in the same order as the segments, since the reader returns one text
// for the whole symbol.
SymbolCase FromSegments(const std::vector<SegmentText>& parts, int version, char level) {
    SymbolCase c;
    std::vector<Segment> segments;
    for (const SegmentText& p : parts) {
        segments.push_back(p.Data);
        c.ExpectedUtf8 += p.Utf8;
        if (!c.Summary.empty()) c.Summary += " + ";
        // The length is in encoded bytes, not characters, so ten Kanji show as "Kanji 20B".
        c.Summary += ModeName(p.Data.Mode) + " " + std::to_string(p.Data.Bytes.size()) + "B";
    }
    c.Summary += ": " + Abbreviate(c.ExpectedUtf8);
    // May come back empty. The summary is already complete by then, so a caller's failure message
    // can still say what was tried.
    c.Made = EncodeSegments(segments, version, level);
    return c;
}

SymbolCase SingleSegment(Content content, int version, char level, double fill,
                         RandomText& random) {
    const QRencodeMode mode = ModeOf(content);
    // Version 1-M has 16 data codewords, thus 128 bits, which hold 34 digits after the segment
    // header; fill 0.7 then asks for 23 of them.
    const int most = MaxSegmentCount(mode, version, 8 * DataCodewordCount(version, level));
    return FromSegments({RandomSegment(content, CountFor(most, fill, random), random)}, version,
                        level);
}

// Segments of random modes share the room: each takes a random part of what is left, the
// last all of it.
SymbolCase MixedSegments(int version, char level, double fill, RandomText& random) {
    const int room = 8 * DataCodewordCount(version, level);
    // Fill 0 leaves the whole room open here, because the count of each segment is held to a few
    // characters further down.
    int left = fill <= 0.0 ? room : static_cast<int>(room * fill);
    const int segments = random.Uniform(2, 6);
    std::vector<SegmentText> parts;
    for (int i = 0; i < segments; ++i) {
        const Content content = kSingleSegmentContents[random.Uniform(0, 4)];
        const QRencodeMode mode = ModeOf(content);
        // With 128 bits left and a draw of 40, the share is 51 bits. In version 1 that is a 14-bit
        // numeric header and 11 digits, and 77 bits remain for the others.
        const int share = i == segments - 1 ? left : left * random.Uniform(15, 60) / 100;
        const int most = MaxSegmentCount(mode, version, share);
        // The share can't hold even one character of this mode. Nothing is subtracted, so the bits
        // stay for later segments, and the symbol gets fewer segments than drawn.
        if (most == 0) continue;
        const int count = fill <= 0.0 ? std::min(most, random.Uniform(1, 4)) : most;
        parts.push_back(RandomSegment(content, count, random));
        // Subtracts the real cost rather than the share, so bits a segment couldn't use pass to
        // the next.
        left -= SegmentBits(mode, version, count);
    }
    // Reached when no share was large enough: version 1-H has 72 bits, and fill 0.1 leaves 7, less
    // than any segment header.
    if (parts.empty()) parts.push_back(RandomSegment(Content::Numeric, 1, random));
    return FromSegments(parts, version, level);
}

// Runs of digits, capital letters, ASCII, half-width katakana and kanji, as long as their
// cost as separate segments stays within the room; libqrencode, free to merge them, then
// needs no more. Should it still not fit, runs are dropped from the end.
SymbolCase EncoderSplit(int version, char level, double fill, RandomText& random) {
    const int room = 8 * DataCodewordCount(version, level);
    // For fill 0 the budget is 80 bits, or the whole room where that is smaller, as in version 1-H
    // with 72.
    const int budget = fill <= 0.0 ? std::min(room, 80) : static_cast<int>(room * fill);
    std::vector<JapaneseText> runs;
    int cost = 0;
    while (true) {
        const int length = random.Uniform(1, 12);
        JapaneseText run;
        QRencodeMode mode = QR_MODE_8;
        switch (random.Uniform(0, 4)) {
            case 0:
                run.Utf8 = run.ShiftJis = random.Digits(length);
                mode = QR_MODE_NUM;
                break;
            case 1:
                run.Utf8 = run.ShiftJis = random.Alphanumeric(length);
                mode = QR_MODE_AN;
                break;
            case 2:
                run.Utf8 = run.ShiftJis = random.Ascii(length);
                break;
            // Half-width katakana take one byte each in Shift-JIS, so the mode stays 8-bit, while
            // their UTF-8 form takes three bytes each.
            case 3:
                run = random.HalfWidthKatakana(length);
                break;
            default:
                run = random.DoubleByte(length);
                mode = QR_MODE_KANJI;
                break;
        }
        // SegmentBits is given bytes for the 8-bit mode and characters for the others; passing the
        // byte length of a Kanji run would count it twice.
        const int runCost = SegmentBits(
            mode, version, mode == QR_MODE_8 ? static_cast<int>(run.ShiftJis.size()) : length);
        // The first run over budget ends the drawing, even if a shorter one would still fit.
        if (cost + runCost > budget) break;
        cost += runCost;
        runs.push_back(std::move(run));
    }
    // A small budget may refuse the very first run; one digit keeps the text from being empty.
    if (runs.empty()) runs.push_back({"7", "7"});
    while (!runs.empty()) {
        JapaneseText text;
        for (const JapaneseText& r : runs) {
            text += r;
        }
        SymbolCase c;
        c.Made = EncodeString(text.ShiftJis, version, level, QR_MODE_KANJI);
        if (c.Made) {
            c.ExpectedUtf8 = text.Utf8;
            c.Summary = "libqrencode's split of " + std::to_string(text.ShiftJis.size()) +
                        "B: " + Abbreviate(text.Utf8);
            return c;
        }
        // Drops a tenth of the runs, at least one: 35 runs lose 3, and fewer than 20 lose one at a
        // time. The minimum makes the loop end.
        runs.resize(runs.size() - std::max<std::size_t>(1, runs.size() / 10));
    }
    // Not even one run could be encoded, so both the symbol and the summary are empty.
    return {};
}

}  // namespace

// The names also become GoogleTest parameter names in the version sweep, so they must be unique
// and free of spaces and punctuation.
std::string_view ContentName(Content content) {
    switch (content) {
        case Content::Numeric:
            return "Numeric";
        case Content::Alphanumeric:
            return "Alphanumeric";
        case Content::Byte:
            return "Byte";
        case Content::Kanji:
            return "Kanji";
        case Content::ShiftJisBytes:
            return "ShiftJisBytes";
        case Content::Segments:
            return "Segments";
        case Content::EncoderSplit:
            return "EncoderSplit";
    }
    return "?";
}

SymbolCase MakeSymbolCase(Content content, int version, char level, double fill,
                          RandomText& random) {
    switch (content) {
        case Content::Segments:
            return MixedSegments(version, level, fill, random);
        case Content::EncoderSplit:
            return EncoderSplit(version, level, fill, random);
        default:
            return SingleSegment(content, version, level, fill, random);
    }
}

}  // namespace velmira::testing::roundtrip

#include "tests/roundtrip/RandomText.h"


#include <stdexcept>
#include <string_view>
#include <vector>

#include "tests/support/SymbolFactory.h"

namespace velmira::testing::roundtrip {

namespace {

constexpr std::string_view kAlphanumericSet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

// Edges of the Kanji mode ranges and of the trail byte range come first (U+3000 is 0x8140,
// 滌 0x9FFC, 漾 0xE040, 熙 0xEAA4, ◯ 0x81FC, 円 0x897E, ア 0x8341 with the trail byte 'A',
// ― 0x815C with the trail byte '\'), then NEC row 13 (① 0x8740), then ordinary text.
constexpr std::string_view kDoubleBytePool[] = {
    "　", "÷",  "◯",  "ぁ", "ん", "ァ", "ア", "ヶ", "亜", "一", "円", "腕", "弌", "檗", "滌",
    "漾", "珱", "茗", "熙", "点", "―",  "＼", "～", "①",  "⑳",  "㈱", "Ⅰ",  "Ｑ", "０", "α",
    "Ж",  "あ", "い", "う", "え", "お", "か", "が", "き", "く", "さ", "し", "す", "た", "ち",
    "つ", "て", "と", "な", "に", "の", "は", "ぱ", "ま", "み", "や", "よ", "り", "る", "わ",
    "を", "カ", "タ", "ナ", "ヴ", "ー", "日", "本", "語", "漢", "字", "東", "京", "大", "阪",
    "読", "取", "符", "号", "銀", "鰯", "齢", "堯", "槇", "遙", "瑤", "凜", "熊",
};

// IBM extensions of CP932, lead bytes 0xFA-0xFC (纊 0xFA5C with the trail byte '\'): valid
// Shift-JIS text in byte mode, but outside the Kanji mode ranges.
constexpr std::string_view kExtensionPool[] = {"ⅰ", "纊", "﨑", "德", "髙", "黑"};

bool InKanjiRanges(unsigned code) {
    return (code >= 0x8140 && code <= 0x9FFC) || (code >= 0xE040 && code <= 0xEBBF);
}

bool InExtensionRange(unsigned code) {
    return code >= 0xFA40 && code <= 0xFCFC;
}

// A pool with each character's Shift-JIS pair. A character outside the expected range, or
// one that CP932 does not give back as itself, would make the expected text wrong, so the
// pool refuses it.
template <std::size_t N>
std::vector<JapaneseText> MakePool(const std::string_view (&utf8)[N], bool (*inRange)(unsigned)) {
    std::vector<JapaneseText> chars;
    for (std::string_view c : utf8) {
        JapaneseText t{std::string(c), Utf8ToShiftJis(std::string(c))};
        const bool pair = t.ShiftJis.size() == 2;
        const unsigned code = pair ? static_cast<unsigned char>(t.ShiftJis[0]) * 256u +
                                         static_cast<unsigned char>(t.ShiftJis[1])
                                   : 0;
        if (!pair || !inRange(code) || ShiftJisToUtf8(t.ShiftJis) != t.Utf8) {
            throw std::logic_error("not a round-tripping double-byte character: " + t.Utf8);
        }
        chars.push_back(std::move(t));
    }
    return chars;
}

const std::vector<JapaneseText>& DoubleBytePool() {
    static const std::vector<JapaneseText> pool = MakePool(kDoubleBytePool, InKanjiRanges);
    return pool;
}

const std::vector<JapaneseText>& ExtensionPool() {
    static const std::vector<JapaneseText> pool = MakePool(kExtensionPool, InExtensionRange);
    return pool;
}

// Half-width katakana 0xA1-0xDF are U+FF61-U+FF9F, three UTF-8 bytes EF BD xx / EF BE xx.
JapaneseText HalfWidth(unsigned char sjis) {
    const unsigned cp = 0xFF61u + (sjis - 0xA1u);
    std::string utf8{static_cast<char>(0xE0 | (cp >> 12)),
                     static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (cp & 0x3F))};
    return {utf8, std::string(1, static_cast<char>(sjis))};
}

}  // namespace

int RandomText::Uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine_);
}

double RandomText::Unit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine_);
}

std::string RandomText::Digits(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += static_cast<char>('0' + Uniform(0, 9));
    }
    return s;
}

std::string RandomText::Alphanumeric(int count) {
    std::string s;
    const int last = static_cast<int>(kAlphanumericSet.size()) - 1;
    for (int i = 0; i < count; ++i) {
        s += kAlphanumericSet[Uniform(0, last)];
    }
    return s;
}

std::string RandomText::Ascii(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        s += static_cast<char>(Uniform(0x20, 0x7E));
    }
    return s;
}

JapaneseText RandomText::HalfWidthKatakana(int count) {
    JapaneseText t;
    for (int i = 0; i < count; ++i) {
        t += HalfWidth(static_cast<unsigned char>(Uniform(0xA1, 0xDF)));
    }
    return t;
}

JapaneseText RandomText::DoubleByte(int count) {
    const auto& pool = DoubleBytePool();
    JapaneseText t;
    for (int i = 0; i < count; ++i) {
        t += pool[Uniform(0, static_cast<int>(pool.size()) - 1)];
    }
    return t;
}

JapaneseText RandomText::ShiftJisBytes(int bytes) {
    JapaneseText t;
    while (static_cast<int>(t.ShiftJis.size()) < bytes) {
        const int left = bytes - static_cast<int>(t.ShiftJis.size());
        const int pick = Uniform(0, 9);
        if (pick == 0 && left >= 2) {
            const auto& pool = ExtensionPool();
            t += pool[Uniform(0, static_cast<int>(pool.size()) - 1)];
        } else if (pick < 5 && left >= 2) {
            t += DoubleByte(1);
        } else if (pick < 8) {
            t += HalfWidthKatakana(1);
        } else {
            const std::string a = Ascii(1);
            t += JapaneseText{a, a};
        }
    }
    return t;
}

}  // namespace velmira::testing::roundtrip

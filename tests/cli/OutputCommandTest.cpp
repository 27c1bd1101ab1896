// What velmira-decode tells a person and a script beyond the texts themselves: the language
// of its messages, the lines of -H and -q, the bytes of --raw, and the JSON keys its manual
// names.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/MicroQrSymbols.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"
#include "tests/support/UnreadPictures.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::DrawSymbol;
using testing::EncodeSegments;
using testing::Framed;
using testing::RunDecode;
using testing::RunDecodeWith;
using testing::RunResult;
using testing::ScratchDir;
using testing::Symbol;

using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

std::string Told(const std::string& file, const std::string& message) {
    return "velmira-decode: " + file + ": " + message + "\n";
}

Bytes Drawn(const std::optional<Symbol>& symbol) {
    if (!symbol) throw std::runtime_error("libqrencode cannot make the symbol");
    return DrawSymbol(*symbol, Framed(3, 4));
}

// A box taller than wide: the designed reader's "形状異常", and no finder pattern anywhere.
Bytes TallBox() {
    testing::Canvas canvas(100, 100);
    for (int y = 10; y < 90; ++y) {
        for (int x = 40; x < 60; ++x)
            canvas.Set(x, y, testing::kInk);
    }
    return canvas.Bmp24();
}

// A version 1-M symbol with its bottom-right module flipped: the first data codeword's first
// bit, so one codeword of 26 is damaged and the finders that bound the symbol are untouched.
Bytes OneCodewordDamaged(const std::string& text) {
    Symbol s = testing::Encode(text, 1, 'M');
    s.Dark.back() ^= 1;
    return DrawSymbol(s, Framed(3, 4));
}

// Two symbols side by side on a page, the left one first in reading order.
Bytes TwoSymbolPage(const std::string& left, const std::string& right) {
    testing::Page page(400, 200, testing::kPaper);
    page.Draw(testing::Encode(left, 1, 'M'), testing::OnPage(30, 40, 4));
    page.Draw(testing::Encode(right, 1, 'M'), testing::OnPage(230, 40, 4));
    return page.Bmp();
}

RunResult RunIn(const std::vector<std::string>& locale, const std::vector<std::string>& args) {
    testing::Streams streams;
    streams.Locale = locale;
    return RunDecodeWith(args, streams);
}

// Each kind of message in English, and in Japanese under a Japanese locale; the designed
// Japanese of a size rejection, under --classic, exactly as the decoder words it.
TEST(OutputCommandTest, MessagesSpeakTheLanguageOfTheLocale) {
    const ScratchDir dir;
    const std::string tall = dir.Write("tall.bmp", TallBox());
    const std::string blank = dir.Write("blank.bmp", testing::Canvas(60, 60).Bmp24());
    const std::string damaged = dir.Write("damaged.bmp", OneCodewordDamaged("warned"));
    const std::string empty = dir.Path() + "/empty";
    std::filesystem::create_directory(empty);
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string English;
        std::string Japanese;
    };
    const Case cases[] = {
        {"a size rejection",
         {"--classic", tall},
         Told(tall, "abnormal shape: the width and the height differ"),
         Told(tall, "形状異常: 縦横のサイズが異なります")},
        {"the same box in the full profile",
         {tall},
         Told(tall, "no QR Code symbol found"),
         Told(tall, "QR コードのシンボルが見つかりません")},
        {"nothing found",
         {blank},
         Told(blank, "no QR Code symbol found"),
         Told(blank, "QR コードのシンボルが見つかりません")},
        {"a corrected read's warning",
         {damaged},
         Told(damaged, "warning: 1 of 26 codewords damaged and corrected"),
         Told(damaged, "警告: 26 個中 1 個のコードワードが損傷していたので訂正しました")},
        {"a damaged read without correction, which prints no text",
         {"--no-correct", damaged},
         Told(damaged, "a QR Code symbol was found but it is damaged; --correct may read it"),
         Told(damaged,
              "QR コードのシンボルは見つかりましたが、損傷しています。--correct "
              "で読める可能性があります")},
        {"a warning as designed",
         {"--classic", damaged},
         Told(damaged,
              "warning: 1 of 26 codewords damaged (correctable); the text may be wrong; "
              "--correct reads it corrected"),
         Told(damaged,
              "警告: 26 個中 1 個のコードワードが損傷しています（訂正可能）。文字列が誤っている"
              "可能性があります。--correct で訂正して読めます")},
        {"a directory without pictures",
         {empty},
         Told(empty, "no picture in the directory"),
         Told(empty, "ディレクトリに画像がありません")},
        {"a usage error",
         {"--frobnicate", blank},
         "velmira-decode: unknown option '--frobnicate'\nTry 'velmira-decode --help'.\n",
         "velmira-decode: 不明なオプション '--frobnicate' です\n"
         "詳しくは 'velmira-decode --help' を実行してください。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(RunIn({"LANG=C"}, c.Args).Err, c.English);
        EXPECT_EQ(RunIn({"LANG=ja_JP.UTF-8"}, c.Args).Err, c.Japanese);
    }

    // --help, -h among its lines.
    const RunResult english = RunIn({"LANG=C"}, {"--help"});
    EXPECT_NE(english.Out.find("\n  -h, --help              show this text\n"), std::string::npos)
        << english.Out;
    const RunResult japanese = RunIn({"LANG=ja_JP.UTF-8"}, {"-h"});
    EXPECT_TRUE(japanese.Out.starts_with("使い方: velmira-decode [オプション]... FILE...\n"))
        << japanese.Out;
    EXPECT_NE(japanese.Out.find("\n  -h, --help              この説明を表示する\n"),
              std::string::npos)
        << japanese.Out;

    // The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides.
    const std::string inJapanese = Told(tall, "形状異常: 縦横のサイズが異なります");
    const std::vector<std::vector<std::string>> japaneseLocales = {
        {"LC_ALL=ja_JP.UTF-8", "LANG=C"},
        {"LC_ALL=", "LC_MESSAGES=ja_JP.UTF-8", "LANG=C"},
        {"LC_MESSAGES=ja_JP.eucJP"},
    };
    const std::vector<std::vector<std::string>> englishLocales = {
        {"LC_ALL=C", "LANG=ja_JP.UTF-8"},
        {"LC_MESSAGES=C", "LANG=ja_JP.UTF-8"},
        {"LANG=de_DE.UTF-8"},
        {},
    };
    for (const auto& locale : japaneseLocales) {
        SCOPED_TRACE(::testing::PrintToString(locale));
        EXPECT_EQ(RunIn(locale, {"--classic", tall}).Err, inJapanese);
    }
    for (const auto& locale : englishLocales) {
        SCOPED_TRACE(::testing::PrintToString(locale));
        EXPECT_NE(RunIn(locale, {"--classic", tall}).Err, inJapanese);
    }

    // JSON is for scripts: the same in every locale, the designed title and message kept.
    const RunResult jsonInJapanese =
        RunIn({"LANG=ja_JP.UTF-8"}, {"--json", "--classic", tall, blank});
    EXPECT_EQ(jsonInJapanese.Out, RunIn({"LANG=C"}, {"--json", "--classic", tall, blank}).Out);
    const std::vector<std::string> lines = testing::Lines(jsonInJapanese.Out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[0])["title"], "形状異常");
    EXPECT_EQ(json::parse(lines[0])["message"], "縦横のサイズが異なります");
    EXPECT_EQ(json::parse(lines[1])["error"]["message"], "no QR Code symbol found");
}

// Whether `text` says something in words of its own: it holds a byte beyond ASCII, as a
// Japanese sentence does and an English one does not.
bool BeyondAscii(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// A file that cannot be read, and the system's reason why, in Japanese: the C library's own
// words under an installed Japanese locale, the same words from the reader's own table under
// one that is not installed ("ja"); the decoder's reason for a bitmap too. JSON keeps the
// English, for scripts.
TEST(OutputCommandTest, FileErrorsAndTheSystemsReasonsSpeakJapanese) {
    const ScratchDir dir;
    const std::string missing = dir.Path() + "/missing.png";
    const std::string text = dir.Write("notes.png", {'n', 'o', 't', ' ', 'a', ' ', 'P', 'N', 'G'});
    const std::string folder = dir.Path() + "/folder";
    std::filesystem::create_directory(folder);
    const std::string list = dir.Write("list", Bytes(folder.begin(), folder.end()));
    // A 16 × 16 BMP cut after its 54-byte header: its rows need 48 bytes each, the last
    // without padding, so 54 + 15 × 48 + 48 = 822 bytes in all.
    Bytes header = testing::Canvas(16, 16).Bmp24();
    header.resize(54);
    const std::string cut = dir.Write("cut.bmp", header);
    const std::string underAFile = text + "/symbol.png";
    const std::string longName = dir.Path() + "/" + std::string(300, 'n') + ".png";
    const std::string loop = dir.Path() + "/loop.png";
    std::filesystem::create_symlink("loop.png", loop);
    const std::string empty = dir.Write("empty.png", {});
    const std::string blank = dir.Write("blank.bmp", testing::Canvas(60, 60).Bmp24());
    const std::string hang = dir.Write("hang.pdf", AsBytes(testing::PdfDrawnForHours()));
    const std::string manyPages = dir.Write("many.pdf", AsBytes(testing::PdfWithContent("", 5000)));
    std::string nested = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 37 37\">";
    for (int level = 0; level < 3000; ++level)
        nested += "<g>";
    for (int level = 0; level < 3000; ++level)
        nested += "</g>";
    const std::string deep = dir.Write("deep.svg", AsBytes(nested + "</svg>"));
    const std::string longLine = std::string(5000, 'n');
    const std::string longList = dir.Write("long", AsBytes(longLine));
    const std::string nulList = dir.Write("nul", {'a', '\0', 'b', '\n'});
    const std::string tryHelp = "詳しくは 'velmira-decode --help' を実行してください。\n";
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Japanese;
        std::string English;  // the JSON detail; none for a usage error
    };
    const Case cases[] = {
        {"a missing file",
         {missing},
         Told(missing, "ファイルを開けません: そのようなファイルやディレクトリはありません"),
         "cannot open the file: No such file or directory"},
        {"an unsupported picture",
         {text},
         Told(text, "画像を読み込めません: 対応していない画像形式です"),
         "cannot load the picture: Unsupported image format"},
        {"a directory listed as a FILE",
         {"--files-from", list},
         Told(folder, "ファイルを読めません: ディレクトリです"),
         "cannot read the file: Is a directory"},
        {"a path through a file",
         {underAFile},
         Told(underAFile, "ファイルを開けません: ディレクトリではありません"),
         "cannot open the file: Not a directory"},
        {"a name too long",
         {longName},
         Told(longName, "ファイルを開けません: ファイル名が長すぎます"),
         "cannot open the file: File name too long"},
        {"a link to itself",
         {loop},
         Told(loop, "ファイルを開けません: シンボリックリンクの階層が多すぎます"),
         "cannot open the file: Too many levels of symbolic links"},
        {"the decoder's own bitmap reader",
         {"--direct", cut},
         Told(cut, "ビットマップは 54 バイトですが、ヘッダによれば 822 バイト必要です"),
         "ReadBitmap: the bitmap holds 54 bytes, its header needs 822"},
        {"an empty file", {empty}, Told(empty, "ファイルが空です"), "the file is empty"},
        {"a file given up after its time",
         {"--timeout", "1", hang},
         Told(hang, "1 秒で読み取りをあきらめました"),
         "gave up after 1 s"},
        {"a document of more pages than are read at once",
         {manyPages},
         Told(manyPages,
              "PDF は 5,000 ページあり、一度に読む 1,000 ページを超えています。--pages でページを"
              "選んでください"),
         "the PDF has 5,000 pages, more than the 1,000 read at once; choose some with --pages"},
        {"more pages chosen than are read at once",
         {"--pages", "1-1500", manyPages},
         Told(manyPages,
              "PDF は 5,000 ページあり、--pages が選んだ 1,500 ページは一度に読む 1,000 ページを"
              "超えています。選ぶページを減らしてください"),
         "the PDF has 5,000 pages and --pages chooses 1,500 of them, more than the 1,000 read at "
         "once; choose fewer"},
        {"an SVG nested too deeply",
         {deep},
         Told(deep,
              "SVG の要素の入れ子が Qt のレンダラーには深すぎます（3001 階層、上限は 2048）。入れ子"
              "のグループを減らして保存するか、PDF にすれば読めます"),
         "the SVG nests its elements too deeply for Qt's renderer (3001 levels, of at most 2048); "
         "saved with fewer nested groups, or as a PDF, it can be read"},
        {"no symbol found in the full profile",
         {blank},
         Told(blank, "QR コードのシンボルが見つかりません"),
         "SampleModules: no QR Code symbol found"},
        {"a name in the list longer than PATH_MAX",
         {"--files-from", longList},
         "velmira-decode: ファイルの一覧 '" + longList + "' の 1 行目: 名前 '" +
             longLine.substr(0, 64) + "...' が PATH_MAX（4,096 バイト）を超えています\n" + tryHelp,
         ""},
        {"a NUL byte in a list of lines",
         {"--files-from", nulList},
         "velmira-decode: ファイルの一覧 '" + nulList +
             "' の 1 行目: 名前に NUL バイトがあります。NUL で終わる名前の一覧は --null "
             "で読みます\n" +
             tryHelp,
         ""},
        {"a time limit that is no number of seconds",
         {"--timeout", "soon", blank},
         "velmira-decode: --timeout には秒数を 0 から 86400 で指定してください（'soon' は使えま"
         "せん）\n" +
             tryHelp,
         ""},
        {"a list that is missing",
         {"--files-from", missing},
         "velmira-decode: ファイルの一覧 '" + missing +
             "' を読めません: そのようなファイルやディレクトリはありません\n"
             "詳しくは 'velmira-decode --help' を実行してください。\n",
         ""},
        {"a usage error",
         {"--jobs", "none", text},
         "velmira-decode: --jobs にはワーカー数を 1 から 1024 で指定してください（'none' は使えま"
         "せん）\n詳しくは 'velmira-decode --help' を実行してください。\n",
         ""},
    };
    for (const std::string locale : {"LANG=ja_JP.UTF-8", "LANG=ja"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(locale + ": " + c.Name);
            const RunResult run = RunIn({locale}, c.Args);
            EXPECT_EQ(run.Err, c.Japanese);
            for (const std::string& line : testing::Lines(run.Err)) {
                // Past the program's name and the file's, every line says its own words.
                EXPECT_TRUE(BeyondAscii(line.substr(line.rfind(": ") + 2))) << line;
            }
            if (c.English.empty()) continue;
            std::vector<std::string> asJson = c.Args;
            asJson.insert(asJson.begin(), "--json");
            const std::vector<std::string> lines = testing::Lines(RunIn({locale}, asJson).Out);
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(json::parse(lines[0])["error"]["detail"], c.English);
        }
    }
}

// -H leads each line of text with its file, a symbol of a page each under the page's name;
// -q leaves errors alone on standard error, no warning and no progress line.
TEST(OutputCommandTest, WithFilenameAndQuiet) {
    const ScratchDir dir;
    const std::string one = dir.Write("one.bmp", Drawn(testing::EncodeString("ONE", 1, 'M')));
    const std::string blank = dir.Write("blank.bmp", testing::Canvas(60, 60).Bmp24());
    const std::string page = dir.Write("page.bmp", TwoSymbolPage("LEFT", "RIGHT"));
    const std::string damaged = dir.Write("damaged.bmp", OneCodewordDamaged("warned"));

    const RunResult named = RunDecode({"-H", one, blank, page});
    EXPECT_EQ(named.Exit, 1);
    EXPECT_EQ(named.Out, one + ": ONE\n" + page + ": LEFT\n" + page + ": RIGHT\n");
    EXPECT_EQ(named.Err, Told(blank, "no QR Code symbol found"));
    EXPECT_EQ(RunDecode({one, page}).Out, "ONE\nLEFT\nRIGHT\n");

    const RunResult quiet = RunDecode({"-q", "--progress", damaged, blank, one});
    const RunResult loud = RunDecode({"--progress", damaged, blank, one});
    EXPECT_EQ(quiet.Exit, 1);
    EXPECT_EQ(quiet.Out, loud.Out);
    EXPECT_TRUE(quiet.Out.ends_with("\nONE\n")) << quiet.Out;
    EXPECT_EQ(quiet.Err, Told(blank, "no QR Code symbol found"));
    EXPECT_NE(loud.Err.find("warning: "), std::string::npos) << loud.Err;
    EXPECT_NE(loud.Err.find("pictures"), std::string::npos) << loud.Err;
}

// --raw writes the bytes the symbol stores, whatever they are, and nothing else; where
// symbols would run together, each ends in a newline, or in NUL with --null.
TEST(OutputCommandTest, RawWritesTheStoredBytes) {
    const ScratchDir dir;
    const std::string binary("\x00\xff\x01\x80 raw \xfe\x00\x0a\xc3", 12);
    const std::string shiftJis = testing::Utf8ToShiftJis("漢字");
    ASSERT_EQ(shiftJis, "\x8a\xbf\x8e\x9a");
    struct Case {
        const char* Name;
        std::vector<testing::Segment> Segments;
        std::string Bytes;
    };
    const Case cases[] = {
        {"bytes with NUL and 0xFF", {{QR_MODE_8, binary}}, binary},
        {"Kanji as Shift-JIS, numeric and alphanumeric as ASCII",
         {{QR_MODE_KANJI, shiftJis}, {QR_MODE_NUM, "0123"}, {QR_MODE_AN, "AB:"}},
         shiftJis + "0123AB:"},
        // Stored as UTF-8 under ECI 26, written as stored: not read as text at all.
        {"bytes an ECI header declares",
         {testing::EciHeader(26), {QR_MODE_8, "\xc3\xa9"}},
         "\xc3\xa9"},
    };
    std::vector<std::string> paths;
    std::string allEnded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Write("raw" + std::to_string(paths.size()) + ".bmp",
                                           Drawn(EncodeSegments(c.Segments, 2, 'M')));
        const RunResult run = RunDecode({"--raw", path});
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Bytes);
        EXPECT_EQ(run.Err, "");
        paths.push_back(path);
        allEnded += c.Bytes + '\0';
    }
    std::vector<std::string> all{"--raw", "-0"};
    all.insert(all.end(), paths.begin(), paths.end());
    EXPECT_EQ(RunDecode(all).Out, allEnded);
    const std::string page = dir.Write("page.bmp", TwoSymbolPage("LEFT", "RIGHT"));
    EXPECT_EQ(RunDecode({"--raw", "--null", page}).Out, std::string("LEFT\0RIGHT\0", 11));

    // Without --null, each symbol's bytes end in a newline once the run may write several,
    // as zbarimg writes them: several FILEs, a directory, a LIST, a picture of two symbols.
    const std::string list = dir.Write("list.txt", Bytes(paths[0].begin(), paths[0].end()));
    const std::string firstTwo = cases[0].Bytes + "\n" + cases[1].Bytes + "\n";
    struct Several {
        std::vector<std::string> Args;
        std::string Out;
    };
    const Several several[] = {
        {{"--raw", paths[0], paths[1]}, firstTwo},
        {{"--raw", "--files-from", list}, cases[0].Bytes + "\n"},
        {{"--raw", page}, "LEFT\nRIGHT\n"},
    };
    for (const Several& c : several) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const RunResult run = RunDecode(c.Args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, "");
    }
    const ScratchDir folder;
    folder.Write("a.bmp", Drawn(EncodeSegments(cases[1].Segments, 2, 'M')));
    folder.Write("b.bmp", Drawn(EncodeSegments(cases[2].Segments, 2, 'M')));
    EXPECT_EQ(RunDecode({"--raw", folder.Path()}).Out,
              cases[1].Bytes + "\n" + cases[2].Bytes + "\n");
    EXPECT_EQ(RunDecode({"--raw", "--json", paths[0]}).Exit, 2);
}

// Every word a manual page prints in bold in its JSON section: the key names it describes.
std::set<std::string> ManualJsonWords(const std::string& page) {
    std::ifstream in(page);
    std::set<std::string> words;
    const auto add = [&](const std::string& text) {
        std::string word;
        for (const char c : text + ' ') {
            if (std::isalpha(static_cast<unsigned char>(c))) {
                word += c;
            } else if (!word.empty()) {
                words.insert(word);
                word.clear();
            }
        }
    };
    bool inJson = false;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".SH")) inJson = line == ".SH JSON";
        if (!inJson) continue;
        // \fB...\fR within a line.
        for (std::size_t bold = line.find("\\fB"); bold != std::string::npos;
             bold = line.find("\\fB", bold + 3)) {
            add(line.substr(bold + 3, line.find("\\f", bold + 3) - bold - 3));
        }
        if (line.starts_with(".B ")) add(line.substr(3));
        // .BR and .RB alternate bold and roman arguments, quoted or not.
        const bool boldFirst = line.starts_with(".BR ");
        if (!boldFirst && !line.starts_with(".RB ")) continue;
        std::istringstream args(line.substr(4));
        std::string arg;
        for (int k = 0; args >> std::quoted(arg); ++k) {
            if ((k % 2 == 0) == boldFirst) add(arg);
        }
    }
    return words;
}

// The keys whose values are words of a closed list, which the manual names one by one.
const std::set<std::string> kKeysOfNamedValues = {"locator", "sampling", "verification",
                                                  "symbolType"};

// Every key of `value`, and every value met of the keys above.
void CollectKeys(const json& value, std::set<std::string>& keys, std::set<std::string>& values) {
    if (value.is_object()) {
        for (const auto& [key, inner] : value.items()) {
            keys.insert(key);
            if (kKeysOfNamedValues.contains(key) && inner.is_string())
                values.insert(inner.get<std::string>());
            CollectKeys(inner, keys, values);
        }
    } else if (value.is_array()) {
        for (const json& inner : value)
            CollectKeys(inner, keys, values);
    }
}

// A JSON line of each kind, and every key in them, and every locator, sampling, verification
// and symbol type, named in the English and the Japanese manual's list of keys.
TEST(OutputCommandTest, TheManualNamesEveryJsonKey) {
    const ScratchDir dir;
    const std::string notADirectory = dir.Write("not-a-directory", {'x'});
    std::vector<std::vector<std::string>> runs = {
        {dir.Write("intact.bmp", Drawn(testing::EncodeString("intact", 7, 'M')))},
        {dir.Write("warned.bmp", OneCodewordDamaged("warned"))},
        {dir.Write("blank.bmp", testing::Canvas(60, 60).Bmp24())},
        {dir.Write("tall.bmp", TallBox())},
        {dir.Write("page.bmp", TwoSymbolPage("LEFT", "RIGHT"))},
        {"--classic",
         dir.Write("eci.bmp",
                   Drawn(EncodeSegments(
                       {{QR_MODE_8, "AB"}, testing::EciHeader(26), {QR_MODE_8, "CD"}}, 1, 'M')))},
        {"--annotate", notADirectory, dir.Path() + "/intact.bmp"},
        {"--scaled", dir.Write("caf\xe9.bmp", Drawn(testing::EncodeString("name", 1, 'M')))},
        {"--no-correct", dir.Path() + "/warned.bmp"},
        {dir.Write("turned.bmp",
                   testing::TurnedSymbolPicture(testing::Encode("TURNED", 3, 'M'), 7, 4))},
    };
    if (!testing::MicroQrSymbols().empty()) {
        runs.push_back({std::string(VELMIRA_MICRO_QR_PICTURES) + "/m3-scale3.png"});
    }
    std::set<std::string> keys;
    std::set<std::string> values;
    for (std::vector<std::string> args : runs) {
        args.insert(args.begin(), "--json");
        const RunResult run = RunDecode(args);
        ASSERT_EQ(testing::Lines(run.Out).size(), 1u) << run.Out << run.Err;
        CollectKeys(json::parse(run.Out), keys, values);
    }
    // A Structured Append message of which one part is read: each file's line, then the
    // message's record.
    const std::string part = dir.Path() + "/part.png";
    ASSERT_TRUE(testing::WriteStructuredAppendPng(part, 1, 2, 0, "part"));
    const RunResult joined = RunDecode({"--json", "--join", part});
    ASSERT_EQ(testing::Lines(joined.Out).size(), 2u) << joined.Out << joined.Err;
    for (const std::string& line : testing::Lines(joined.Out))
        CollectKeys(json::parse(line), keys, values);
    // Each kind was met: a version information, several symbols, an unsupported mode, a failed
    // annotation, a file name that is not UTF-8, a Structured Append part and its message, an
    // unverified read, the photo locator's perspective read.
    for (const char* met : {"agree", "symbols", "indicator", "annotationError", "fileBytes",
                            "parity", "joined", "computedParity", "unverifiedText", "cutByEdge",
                            "symbolType", "versionName", "verification"})
        EXPECT_EQ(keys.count(met), 1u) << met;
    for (const char* met : {"photo", "perspective", "corrected", "damaged"})
        EXPECT_EQ(values.count(met), 1u) << met;
    for (const std::string page : {VELMIRA_DECODE_MANUAL, VELMIRA_DECODE_MANUAL_JA}) {
        SCOPED_TRACE(page);
        const std::set<std::string> named = ManualJsonWords(page);
        ASSERT_FALSE(named.empty()) << "no JSON section in " << page;
        for (const std::string& key : keys)
            EXPECT_EQ(named.count(key), 1u) << "the manual does not name the key " << key;
        for (const std::string& value : values)
            EXPECT_EQ(named.count(value), 1u) << "the manual does not name the value " << value;
    }
}

}  // namespace
}  // namespace velmira::cli

// velmira-decode run as a process over pictures of symbols made by libqrencode.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::cli {
namespace {

using nlohmann::json;
using testing::BmpToPng;
using testing::DrawSymbol;
using testing::EncodeSegments;
using testing::EncodeString;
using testing::Framed;
using testing::Lines;
using testing::RunDecode;
using testing::RunDecodeWith;
using testing::RunResult;
using testing::ScratchDir;
using testing::Symbol;

using Bytes = std::vector<std::uint8_t>;

// The BMP's picture in a format that Qt writes through Debian's qt6-image-formats-plugins
// ("WEBP", "TIFF"), at the quality that keeps every pixel.
Bytes Reencode(const Bytes& bmp, const char* format) {
    QImage image;
    image.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 100)) throw std::runtime_error("Qt cannot write it");
    return {bytes.begin(), bytes.end()};
}

// What one file must give in the JSON report.
struct Expected {
    std::string Status;
    json Result;
    json Text;
    json ByteEncoding;              // null when the symbol has no byte segment
    std::optional<Symbol> Encoded;  // version, level and mask as libqrencode made them
    json Title;
    json Message;
    json ErrorKind;
};

struct CorpusFile {
    std::string Path;
    Expected Want;
};

// One of each outcome, as files in a scratch directory, made once for all tests.
class Corpus {
public:
    Corpus() {
        const Symbol hello = Encode(EncodeString("HELLO VELMIRA", 1, 'M'));
        const Symbol kanji =
            Encode(EncodeString(testing::Utf8ToShiftJis("漢字テスト"), 1, 'L', QR_MODE_KANJI));
        const Symbol bytes = Encode(EncodeString("velmira decode", 2, 'Q'));
        // ECI 26 between two byte segments: the reader stops there and keeps "AB".
        const Symbol eci = Encode(EncodeSegments(
            {{QR_MODE_8, "AB"}, {QR_MODE_ECI, std::string("\x1a\0\0\0", 4)}, {QR_MODE_8, "CD"}}, 1,
            'M'));
        HelloBmp = DrawSymbol(hello, Framed(4, 4));
        KanjiPng = BmpToPng(DrawSymbol(kanji, Framed(3, 2)), QImage::Format_RGB32);

        // libqrencode puts "HELLO VELMIRA" into one alphanumeric segment.
        Decoded =
            Add("hello.bmp", HelloBmp, Success("decoded", 1, "HELLO VELMIRA", nullptr, hello));
        Add("kanji.png", KanjiPng, Success("decoded", 1, "漢字テスト", nullptr, kanji));
        Unsupported = Add("eci.bmp", DrawSymbol(eci, Framed(2, 0)),
                          Success("unsupported-mode", -1, "AB", "shift-jis", eci));
        Rejected =
            Add("tall-box.bmp", TallBox(), Rejection("形状異常", "縦横のサイズが異なります"));
        Add("grey.png", BmpToPng(DrawSymbol(bytes, Framed(5, 1)), QImage::Format_Grayscale8),
            Success("decoded", 1, "velmira decode", "shift-jis", bytes));
        Failed = Add("notes.txt", {'n', 'o', 't', 'e', 's', '\n'}, Failure("file"));
        // Browser and scanner output.
        Add("hello.webp", Reencode(HelloBmp, "WEBP"),
            Success("decoded", 1, "HELLO VELMIRA", nullptr, hello));
        Add("kanji.tif", Reencode(DrawSymbol(kanji, Framed(3, 2)), "TIFF"),
            Success("decoded", 1, "漢字テスト", nullptr, kanji));

        TopDown = dir_.Write("top-down.bmp", RenderTopDown(hello));
        ShortHeader =
            dir_.Write("short-header.bmp", Bytes(HelloBmp.begin(), HelloBmp.begin() + 40));
        // The headers whole, the last 100 bytes of the pixel rows missing.
        Truncated = dir_.Write("truncated.bmp", Bytes(HelloBmp.begin(), HelloBmp.end() - 100));
        // Latin-1 "café": a file name that is not UTF-8.
        NotUtf8Name = dir_.Write("caf\xe9.bmp", HelloBmp);
    }

    static const Corpus& Get() {
        static const Corpus corpus;
        return corpus;
    }

    std::vector<CorpusFile> Files;
    Bytes HelloBmp;
    Bytes KanjiPng;
    std::size_t Decoded = 0, Unsupported = 0, Rejected = 0, Failed = 0;  // indexes into Files
    std::string TopDown, ShortHeader, Truncated, NotUtf8Name;

private:
    static Symbol Encode(const std::optional<Symbol>& symbol) {
        if (!symbol) throw std::runtime_error("libqrencode did not make the test symbol");
        return *symbol;
    }
    static Expected Success(std::string status, int result, std::string text, json byteEncoding,
                            Symbol s) {
        return {std::move(status), result,  std::move(text), std::move(byteEncoding),
                std::move(s),      nullptr, nullptr,         nullptr};
    }
    static Expected Rejection(std::string title, std::string message) {
        return {"rejected",         0,      nullptr, nullptr, std::nullopt, std::move(title),
                std::move(message), nullptr};
    }
    static Expected Failure(std::string kind) {
        return {"error",      nullptr, nullptr, nullptr,
                std::nullopt, nullptr, nullptr, std::move(kind)};
    }
    // A dark frame 84 pixels wide and 88 high, one 4-pixel module thick: 21 modules across
    // and 22 down.
    static Bytes TallBox() {
        const testing::SymbolModules frame(21, 22, [](int col, int row) {
            return col == 0 || col == 20 || row == 0 || row == 21;
        });
        return DrawSymbol(frame, Framed(4, 2));
    }
    static Bytes RenderTopDown(const Symbol& s) {
        testing::Placement placement = Framed(4, 4);
        placement.Rows = testing::RowOrder::TopDown;
        return DrawSymbol(s, placement);
    }
    std::size_t Add(const std::string& name, const Bytes& bytes, Expected want) {
        Files.push_back({dir_.Write(name, bytes), std::move(want)});
        return Files.size() - 1;
    }

    ScratchDir dir_;
};

json ExpectedJson(const CorpusFile& file) {
    const Expected& want = file.Want;
    const auto& s = want.Encoded;
    return {{"file", file.Path},
            {"status", want.Status},
            {"result", want.Result},
            {"text", want.Text},
            {"byteEncoding", want.ByteEncoding},
            {"eci", nullptr},
            {"version", s ? json(s->Version) : json(nullptr)},
            {"symbolType", s ? json("QR") : json(nullptr)},
            {"versionName", s ? json(std::to_string(s->Version)) : json(nullptr)},
            {"ecLevel", s ? json(std::string(1, s->FormatLevel)) : json(nullptr)},
            {"maskPattern", s ? json(s->FormatMask) : json(nullptr)},
            {"title", want.Title},
            {"message", want.Message},
            {"error", want.ErrorKind.is_null() ? json(nullptr)
                                               : json{{"kind", want.ErrorKind}, {"detail", "?"}}}};
}

// Compares one report line with what the file must give; an error's detail only has to say
// something.
void ExpectReport(const std::string& line, const CorpusFile& file) {
    SCOPED_TRACE(file.Path);
    json actual = json::parse(line);
    if (actual["error"].is_object()) {
        EXPECT_FALSE(actual["error"]["detail"].get<std::string>().empty());
        actual["error"]["detail"] = "?";
        actual["error"].erase("message");
    }
    // Every clean symbol whose codewords were read is intact; a file that was never read as
    // a symbol has no integrity and no segments. The reports themselves are checked against
    // damaged symbols in IntegrityCommandTest.
    const bool read = !file.Want.Text.is_null();
    EXPECT_EQ(actual["integrity"].is_null(), !read) << actual["integrity"];
    if (read) {
        EXPECT_EQ(actual["integrity"]["intact"], true);
    }
    EXPECT_EQ(actual["segments"].empty(), !read) << actual["segments"];
    EXPECT_EQ(actual["sampling"], "exact");
    EXPECT_EQ(actual["modulePitch"].is_null(), !read) << actual["modulePitch"];
    // A symbol alone is the one symbol of its file, described by the keys above as well.
    EXPECT_EQ(actual["symbolCount"], read ? 1 : 0);
    ASSERT_EQ(actual["symbols"].size(), read ? 1u : 0u) << actual["symbols"];
    if (read) {
        EXPECT_EQ(actual["symbols"][0]["text"], actual["text"]);
        EXPECT_EQ(actual["symbols"][0]["locator"], "exact");
    }
    // A clean symbol verifies as it stands; nothing else has a text, verified or not.
    EXPECT_EQ(actual["verification"], read ? json("intact") : json(nullptr));
    EXPECT_TRUE(actual["unverifiedText"].is_null());
    actual.erase("verification");
    actual.erase("unverifiedText");
    actual.erase("symbolCount");
    actual.erase("symbols");
    actual.erase("integrity");
    actual.erase("segments");
    actual.erase("sampling");
    actual.erase("modulePitch");
    EXPECT_EQ(actual, ExpectedJson(file));
}

TEST(DecodeCommandTest, JsonReportsEveryFileInArgumentOrder) {
    const Corpus& corpus = Corpus::Get();
    // Three rounds of every outcome: more files than one worker takes, out of order.
    std::vector<std::string> args{"--classic", "--json"};
    std::vector<const CorpusFile*> order;
    for (int round = 0; round < 3; ++round) {
        for (const CorpusFile& file : corpus.Files) {
            args.push_back(file.Path);
            order.push_back(&file);
        }
    }
    const RunResult run = RunDecode(args);
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), order.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ExpectReport(lines[i], *order[i]);
    // Characters outside ASCII are written as they are, not as \u escapes.
    EXPECT_NE(run.Out.find("\"text\":\"漢字テスト\""), std::string::npos);
}

// A file refused from its header, before the decoder reads it, right after a file that was
// read on the same worker: its row holds nothing of the read before it.
TEST(DecodeCommandTest, ARowRefusedBeforeDecodingIsItsFilesAlone) {
    const ScratchDir dir;
    const auto symbol = EncodeString("FIRST", 1, 'M');
    ASSERT_TRUE(symbol);
    const std::string v1 = dir.Write("v1.bmp", DrawSymbol(*symbol, Framed(3, 4)));
    // Wider than the 16-bit byte column of ISO/IEC 18004's reader allows (3 × 10,923).
    const std::string wide = dir.Write(
        "wide.bmp", testing::MakeBmp24(11000, 2, [](int, int) { return testing::kWhite; }));
    for (const char* profile : {"--classic", "--locate=auto"}) {
        SCOPED_TRACE(profile);
        const RunResult run = RunDecode({profile, "--json", "--jobs", "1", v1, wide});
        EXPECT_EQ(run.Exit, 1);
        const std::vector<std::string> lines = Lines(run.Out);
        ASSERT_EQ(lines.size(), 2u) << run.Out;
        const json first = json::parse(lines[0]);
        ASSERT_EQ(first["text"], "FIRST");
        ASSERT_FALSE(first["modulePitch"].is_null());
        const json second = json::parse(lines[1]);
        EXPECT_EQ(second["file"], wide);
        EXPECT_EQ(second["status"], "error");
        EXPECT_EQ(second["error"]["kind"], "overflow");
        EXPECT_TRUE(second["modulePitch"].is_null()) << second["modulePitch"];
        EXPECT_EQ(second["segments"], json::array());
        EXPECT_TRUE(second["integrity"].is_null()) << second["integrity"];
        EXPECT_EQ(second["symbols"], json::array());
        EXPECT_EQ(second["symbolCount"], 0);
    }
}

TEST(DecodeCommandTest, PlainModePrintsTextsOnStdoutAndProblemsOnStderr) {
    const Corpus& corpus = Corpus::Get();
    std::vector<std::string> args{"--classic"};
    for (const CorpusFile& file : corpus.Files)
        args.push_back(file.Path);
    const RunResult run = RunDecode(args);

    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out,
              "HELLO VELMIRA\n漢字テスト\nAB\nvelmira decode\nHELLO VELMIRA\n漢字テスト\n");
    const std::vector<std::string> errors = Lines(run.Err);
    ASSERT_EQ(errors.size(), 2u) << run.Err;
    EXPECT_EQ(errors[0], "velmira-decode: " + corpus.Files[corpus.Rejected].Path +
                             ": abnormal shape: the width and the height differ");
    const std::string failurePrefix = "velmira-decode: " + corpus.Files[corpus.Failed].Path + ": ";
    EXPECT_TRUE(errors[1].starts_with(failurePrefix)) << errors[1];
    EXPECT_GT(errors[1].size(), failurePrefix.size());
}

TEST(DecodeCommandTest, ExitStatusTellsWhetherEveryFileWasDecoded) {
    const Corpus& corpus = Corpus::Get();
    const std::string decoded = corpus.Files[corpus.Decoded].Path;
    const std::string kanji = corpus.Files[corpus.Decoded + 1].Path;
    const std::string unsupported = corpus.Files[corpus.Unsupported].Path;
    const std::string rejected = corpus.Files[corpus.Rejected].Path;
    const std::string failed = corpus.Files[corpus.Failed].Path;
    const std::string notUtf8 = corpus.NotUtf8Name;
    // JSON carries the name with U+FFFD for the byte that is not UTF-8, and its bytes exactly
    // in base64 (RFC 4648, as Qt writes it).
    const std::string notUtf8InJson = notUtf8.substr(0, notUtf8.size() - 5) + "\uFFFD.bmp";
    const std::string notUtf8Bytes = QByteArray::fromStdString(notUtf8).toBase64().toStdString();
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string OutStart;  // what stdout must begin with
        bool ErrEmpty;
        Bytes Stdin = {};
    };
    const Case cases[] = {
        {{decoded, kanji}, 0, "HELLO VELMIRA\n", true},
        {{"--", decoded}, 0, "HELLO VELMIRA\n", true},
        {{decoded, rejected}, 1, "HELLO VELMIRA\n", false},
        // A box that is no symbol, and no finder patterns anywhere: nothing there.
        {{rejected}, 3, "", false},
        {{rejected, "--classic", rejected}, 3, "", false},
        {{rejected, failed}, 1, "", false},
        // A symbol that stops at an unsupported mode still prints its text: a success.
        {{"--classic", unsupported}, 0, "AB\n", true},
        {{"--classic", unsupported, rejected}, 1, "AB\n", false},
        {{"--classic", "--strict", unsupported}, 1, "AB\n", true},
        // "-" reads standard input wherever it stands among the files.
        {{decoded, "-"}, 0, "HELLO VELMIRA\n漢字テスト\n", true, corpus.KanjiPng},
        {{"-", decoded}, 0, "漢字テスト\nHELLO VELMIRA\n", true, corpus.KanjiPng},
        {{failed, decoded}, 1, "HELLO VELMIRA\n", false},
        {{notUtf8}, 0, "HELLO VELMIRA\n", true},
        {{"--json", notUtf8},
         0,
         "{\"file\":\"" + notUtf8InJson + "\",\"fileBytes\":\"" + notUtf8Bytes +
             "\",\"status\":\"decoded\"",
         true},
        {{}, 2, "", false},
        {{"--json"}, 2, "", false},
        {{"--frobnicate", decoded}, 2, "", false},
        {{"--help"}, 0, "Usage: velmira-decode [OPTION]... FILE...\n", true},
        {{"--version"}, 0, "velmira-decode " VELMIRA_VERSION "\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const RunResult run = RunDecode(c.Args, c.Stdin);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_TRUE(run.Out.starts_with(c.OutStart)) << run.Out;
        if (c.OutStart.empty()) {
            EXPECT_EQ(run.Out, "");
        }
        EXPECT_EQ(run.Err.empty(), c.ErrEmpty) << run.Err;
    }
}

// Each FILE is printed one way: two options that choose two ways are a usage error, in
// either order, while one of them given twice is still one choice.
TEST(DecodeCommandTest, TwoOutputFormatsAreAUsageError) {
    const Corpus& corpus = Corpus::Get();
    const std::string decoded = corpus.Files[corpus.Decoded].Path;
    const std::string tryHelp = "\nTry 'velmira-decode --help'.\n";
    struct Case {
        std::vector<std::string> Args;
        std::string Err;
    };
    const Case contradictions[] = {
        {{"--json", "--explain", decoded},
         "velmira-decode: --json and --explain cannot be given together" + tryHelp},
        {{"--explain", decoded, "--json"},
         "velmira-decode: --explain and --json cannot be given together" + tryHelp},
    };
    for (const Case& c : contradictions) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        const RunResult run = RunDecode(c.Args);
        EXPECT_EQ(run.Exit, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, c.Err);
    }
    const RunResult inJson = RunDecode({"--json", decoded, "--json"});
    EXPECT_EQ(inJson.Exit, 0) << inJson.Err;
    EXPECT_EQ(json::parse(inJson.Out)["text"], "HELLO VELMIRA");
    const RunResult explained = RunDecode({"--explain", "--explain", decoded});
    EXPECT_EQ(explained.Exit, 0) << explained.Err;
    EXPECT_TRUE(explained.Out.starts_with(decoded + "\n  version ")) << explained.Out;
}

// A file name in JSON is UTF-8 text; one that is not also comes as its bytes, so that two
// names that differ only in bytes that are not UTF-8 still name two files.
TEST(DecodeCommandTest, JsonGivesTheBytesOfANameThatIsNotUtf8) {
    const Corpus& corpus = Corpus::Get();
    const ScratchDir dir;
    struct Case {
        std::string Name;
        bool NotUtf8;
    };
    const Case cases[] = {
        // Latin-1 "café" at three lengths, for each padding of base64.
        {"caf\xe9.bmp", true},
        {"caf\xe8.bmp", true},
        {"caf\xe9s.bmp", true},
        {"caf\xe9s!.bmp", true},
        {"over\xc0\xaflong.bmp", true},  // an overlong '/'
        {"half\xed\xa0\x80.bmp", true},  // a surrogate
        {"cut\xe6\xbc.bmp", true},       // the first two bytes of 漢
        {"漢字.bmp", false},
        {"tab\tin.bmp", false},
    };
    std::vector<std::string> args{"--json"};
    for (const Case& c : cases)
        args.push_back(dir.Write(c.Name, corpus.HelloBmp));
    const RunResult run = RunDecode(args);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    const std::vector<std::string> lines = Lines(run.Out);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(args[k + 1]);
        const json report = json::parse(lines[k]);
        EXPECT_EQ(report["text"], "HELLO VELMIRA");
        if (cases[k].NotUtf8) {
            const std::string base64 =
                QByteArray::fromStdString(args[k + 1]).toBase64().toStdString();
            EXPECT_EQ(report.value("fileBytes", json(nullptr)), base64);
        } else {
            EXPECT_EQ(report["file"], args[k + 1]);
            EXPECT_FALSE(report.contains("fileBytes")) << report;
        }
    }
}

// Output that could not be written is a failure, told once, whatever was decoded.
TEST(DecodeCommandTest, OutputThatCannotBeWrittenExitsOne) {
    const Corpus& corpus = Corpus::Get();
    const std::string hello = corpus.Files[corpus.Decoded].Path;
    const std::string kanji = corpus.Files[corpus.Decoded + 1].Path;
    struct Case {
        std::vector<std::string> Args;
        testing::Streams::Target Out;
        std::string Err;
    };
    const std::string full = "velmira-decode: standard output: No space left on device\n";
    const std::string closed = "velmira-decode: standard output: Bad file descriptor\n";
    using Target = testing::Streams::Target;
    const Case cases[] = {
        {{hello}, Target::Path, full},
        {{"--json", hello, kanji, hello}, Target::Path, full},
        {{"--explain", hello}, Target::Path, full},
        {{"--help"}, Target::Path, full},
        {{"--version"}, Target::Path, full},
        // `>&-`: no file opened later takes the place of standard output.
        {{hello, kanji}, Target::Closed, closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        testing::Streams streams;
        streams.Out = c.Out;
        streams.OutPath = "/dev/full";
        const RunResult run = RunDecodeWith(c.Args, streams);
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err, c.Err);
    }

    // An annotated picture that cannot be written (DIR is a file) fails its file, while the
    // text is still printed.
    const ScratchDir dir;
    const std::string notADirectory = dir.Write("file", {'x'});
    const RunResult run = RunDecode({"--annotate", notADirectory, hello});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "HELLO VELMIRA\n");
    EXPECT_TRUE(
        run.Err.starts_with("velmira-decode: " + hello + ": cannot write the annotated picture: "))
        << run.Err;
    const RunResult inJson = RunDecode({"--json", "--annotate", notADirectory, hello});
    EXPECT_EQ(inJson.Exit, 1);
    EXPECT_TRUE(json::parse(inJson.Out)["annotationError"].is_string()) << inJson.Out;
}

TEST(DecodeCommandTest, DirectModeHandsTheFileToTheDecoderUnconverted) {
    const Corpus& corpus = Corpus::Get();
    const std::string hello = corpus.Files[corpus.Decoded].Path;
    struct Case {
        std::vector<std::string> Args;  // the last one is the file
        Bytes Stdin;
        json Text;
        json ErrorKind;
    };
    const Case cases[] = {
        // Qt reads a top-down BMP; the decoder itself takes its negative height as overflow.
        {{corpus.TopDown}, {}, "HELLO VELMIRA", nullptr},
        {{"--direct", corpus.TopDown}, {}, nullptr, "overflow"},
        {{"--direct", hello}, {}, "HELLO VELMIRA", nullptr},
        {{"--direct", corpus.ShortHeader}, {}, nullptr, "file"},
        {{"--direct", corpus.Truncated}, {}, nullptr, "file"},
        {{"-"}, corpus.KanjiPng, "漢字テスト", nullptr},
        {{"--direct", "-"}, corpus.HelloBmp, "HELLO VELMIRA", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Args));
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const RunResult run = RunDecode(args, c.Stdin);
        EXPECT_EQ(run.Exit, c.Text.is_null() ? 1 : 0);
        const json report = json::parse(run.Out);
        EXPECT_EQ(report["file"], c.Args.back());
        EXPECT_EQ(report["text"], c.Text);
        EXPECT_EQ(report["error"].is_null() ? json(nullptr) : report["error"]["kind"], c.ErrorKind)
            << report["error"];
    }
}

// A symbol drawn at 1 px a module and resized by 1.5 with nearest-neighbour filtering, as a
// page zoomed to 150 % shows it: the exact sampler cannot read it, --scaled reads it exactly,
// with its real pitch, and combines with --correct.
TEST(DecodeCommandTest, ScaledReadsResizedSymbols) {
    const std::string text = "zoomed to 150 percent";
    const Symbol symbol = EncodeString(text, 2, 'M').value();
    QImage drawn;
    const Bytes bmp = DrawSymbol(symbol, Framed(1, 4));
    ASSERT_TRUE(drawn.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
    const QImage scaled = drawn.scaled(drawn.width() * 3 / 2, drawn.height() * 3 / 2,
                                       Qt::IgnoreAspectRatio, Qt::FastTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(scaled.save(&buffer, "PNG"));
    const ScratchDir dir;
    const std::string path = dir.Write("zoomed.png", Bytes(png.begin(), png.end()));

    const json exact = json::parse(RunDecode({"--classic", "--json", path}).Out);
    EXPECT_NE(exact["text"], json(text));
    EXPECT_EQ(exact["sampling"], "exact");
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--scaled"},
          std::vector<std::string>{"--scaled", "--correct"}}) {
        std::vector<std::string> args{"--json"};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(path);
        const RunResult run = RunDecode(args);
        EXPECT_EQ(run.Exit, 0) << run.Err;
        const json read = json::parse(run.Out);
        EXPECT_EQ(read["text"], text);
        EXPECT_EQ(read["sampling"], "scaled");
        EXPECT_EQ(read["integrity"]["intact"], true);
        ASSERT_TRUE(read["modulePitch"].is_array()) << read;
        EXPECT_NEAR(read["modulePitch"][0].get<double>(), 1.5, 0.02);
        EXPECT_NEAR(read["modulePitch"][1].get<double>(), 1.5, 0.02);
    }
}

}  // namespace
}  // namespace velmira::cli

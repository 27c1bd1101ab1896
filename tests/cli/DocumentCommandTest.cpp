// PDF and SVG documents through the command line: PDFs written by Qt's QPdfWriter and SVGs
// written by hand from libqrencode's modules, each symbol's text, page and place checked
// against where it was drawn.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/CommandRunner.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/RunTool.h"

namespace velmira::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::HandWrittenPdf;
using testing::PdfPage;
using testing::PdfWithContent;
using testing::RunDecode;
using testing::ScratchDir;
using testing::SymbolOnPage;

constexpr double kPointsPerMm = 72 / 25.4;

std::vector<std::uint8_t> Bytes(const QByteArray& data) {
    return {data.begin(), data.end()};
}
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

SymbolOnPage At(const std::string& text, int version, double left, double top, double side,
                bool raster = false) {
    return {testing::Encode(text, version, 'M'), left, top, side, raster};
}

json ReadJson(const std::vector<std::string>& args) {
    const testing::RunResult run = RunDecode(args);
    EXPECT_EQ(run.Exit, 0) << run.Err;
    return json::parse(run.Out);
}

// The symbol's own top-left corner, in points, where it was drawn on the page.
void ExpectCorner(const json& symbol, double xMm, double yMm) {
    EXPECT_NEAR(symbol["position"][0][0].get<double>(), xMm * kPointsPerMm, 1.0) << symbol.dump();
    EXPECT_NEAR(symbol["position"][0][1].get<double>(), yMm * kPointsPerMm, 1.0) << symbol.dump();
}

TEST(DocumentCommandTest, VectorSymbolsFrom10To60MillimetresReadWithTheirPlace) {
    struct Case {
        int Version;
        double SideMm;
    };
    // 10 mm of version 4 is under 2 px a module at 150 dpi, and is read drawn again.
    const Case cases[] = {{1, 10}, {2, 10}, {4, 10}, {6, 10}, {3, 15}, {7, 25}, {10, 40}, {25, 60}};
    ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Version);
        SCOPED_TRACE(c.SideMm);
        const std::string text = "v" + std::to_string(c.Version) + " at " +
                                 std::to_string(static_cast<int>(c.SideMm)) + " mm";
        const std::string pdf = dir.Write(
            "symbol.pdf", Bytes(testing::WritePdf({{{At(text, c.Version, 30, 40, c.SideMm)}}})));
        const json line = ReadJson({"--json", pdf});
        ASSERT_EQ(line["symbolCount"], 1) << line.dump();
        const json& s = line["symbols"][0];
        EXPECT_EQ(s["text"], text);
        EXPECT_EQ(s["page"], 1);
        EXPECT_EQ(s["integrity"]["intact"], true);
        ExpectCorner(s, 30, 40);
        ExpectCorner(s, 30, 40);
        // The pixels are those of the resolution read, at 4 px a module or more.
        const double dpi = s["dpi"];
        EXPECT_NEAR(s["pixelPosition"][0][0].get<double>(), 30 / 25.4 * dpi, dpi / 25.4);
        EXPECT_GE(s["modulePitch"][0].get<double>(), 2.9);
    }
}

TEST(DocumentCommandTest, EverySymbolOfEveryPageInPageOrder) {
    ScratchDir dir;
    const std::string pdf = dir.Write(
        "pages.pdf",
        Bytes(testing::WritePdf({
            {{At("first page, right", 3, 120, 60, 30), At("first page, left", 3, 20, 60, 30)}, 10},
            {{}, 40},  // text only
            {{At("third page", 5, 60, 90, 35)}, 20},
        })));
    const testing::RunResult plain = RunDecode({pdf});
    EXPECT_EQ(plain.Exit, 0) << plain.Err;
    EXPECT_EQ(plain.Out, "first page, left\nfirst page, right\nthird page\n");
    // With -H each line names its file and page.
    const testing::RunResult named = RunDecode({"-H", pdf});
    EXPECT_EQ(named.Out, pdf + ":1: first page, left\n" + pdf + ":1: first page, right\n" + pdf +
                             ":3: third page\n");
    const json line = ReadJson({"--json", pdf});
    ASSERT_EQ(line["symbolCount"], 3);
    EXPECT_EQ(line["text"], "first page, left");
    EXPECT_EQ(line["symbols"][0]["page"], 1);
    EXPECT_EQ(line["symbols"][1]["page"], 1);
    EXPECT_EQ(line["symbols"][2]["page"], 3);
    ExpectCorner(line["symbols"][1], 120, 60);
    ExpectCorner(line["symbols"][2], 60, 90);

    // --pages chooses; a page past the end is no page of it.
    // A document read is the anywhere locator's, whether or not it finds a symbol.
    const testing::RunResult textOnly = RunDecode({"--json", "--pages", "2", pdf});
    EXPECT_EQ(json::parse(textOnly.Out)["sampling"], "anywhere") << textOnly.Out;
    const json chosen = ReadJson({"--json", "--pages", "2-3,9", pdf});
    ASSERT_EQ(chosen["symbolCount"], 1);
    EXPECT_EQ(chosen["symbols"][0]["page"], 3);
    // --explain places each symbol on its page.
    const testing::RunResult explained = RunDecode({"--explain", pdf});
    EXPECT_NE(explained.Out.find("  symbol 3 of 3: version 5"), std::string::npos) << explained.Out;
    EXPECT_NE(explained.Out.find("    page 3, at ("), std::string::npos) << explained.Out;
    EXPECT_NE(explained.Out.find("    page 1, at ("), std::string::npos) << explained.Out;
    EXPECT_EQ(explained.Out.find("    page 2,"), std::string::npos) << explained.Out;

    // A page of text alone holds nothing: "nothing there".
    const testing::RunResult none = RunDecode({"--pages", "2", pdf});
    EXPECT_EQ(none.Exit, 3);
    EXPECT_NE(none.Err.find(pdf + ": no QR Code symbol found"), std::string::npos) << none.Err;
    const testing::RunResult past = RunDecode({"--pages", "7-", pdf});
    EXPECT_EQ(past.Exit, 1);
    EXPECT_NE(past.Err.find("the PDF has 3 pages; --pages chooses none of them"), std::string::npos)
        << past.Err;
    for (const char* bad : {"0", "3-1", "1,,2", "a", "-2", ""}) {
        EXPECT_EQ(RunDecode({"--pages", bad, pdf}).Exit, 2) << bad;
    }

    // One annotated picture a page that holds a symbol.
    const std::string out = dir.Path() + "/out";
    const testing::RunResult annotated = RunDecode({"--annotate", out, pdf});
    EXPECT_EQ(annotated.Exit, 0) << annotated.Err;
    // A file outside the current directory keeps its absolute path below DIR.
    const std::string base = out + pdf;
    EXPECT_TRUE(fs::exists(base + ".p1.annotated.png"));
    EXPECT_FALSE(fs::exists(base + ".p2.annotated.png"));
    EXPECT_TRUE(fs::exists(base + ".p3.annotated.png"));
}

TEST(DocumentCommandTest, SymbolsAmongTextEmbeddedOrOnATurnedPage) {
    ScratchDir dir;
    struct Case {
        const char* Name;
        const char* Text;
        PdfPage Page;
        int Orientation;
        double X, Y;  // where its top-left corner lies on the page as shown, in mm
    };
    const Case cases[] = {
        {"in a page of text",
         "among the text",
         {{At("among the text", 4, 80, 110, 25)}, 60},
         0,
         80,
         110},
        {"a raster picture",
         "embedded picture",
         {{At("embedded picture", 3, 40, 50, 30, true)}, 10},
         0,
         40,
         50},
        // Portrait (x, y) lies at (297 - y, x) on the landscape page turned a quarter.
        {"a turned page",
         "turned page",
         {{At("turned page", 3, 40, 50, 30)}, 10, true},
         90,
         297 - 50,
         40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string pdf = dir.Write("page.pdf", Bytes(testing::WritePdf({c.Page})));
        const json line = ReadJson({"--json", pdf});
        ASSERT_EQ(line["symbolCount"], 1) << line.dump();
        EXPECT_EQ(line["symbols"][0]["text"], c.Text);
        EXPECT_EQ(line["symbols"][0]["orientation"], c.Orientation);
        ExpectCorner(line["symbols"][0], c.X, c.Y);
    }
}

// A PDF with the standard security handler whose user password is not empty: its /U entry
// matches no password poppler can try without being told one.
std::string EncryptedPdf() {
    return HandWrittenPdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>",
         "<< /Filter /Standard /V 1 /R 2 /O <" + std::string(64, 'A') + "> /U <" +
             std::string(64, '5') + "> /P -4 >>"},
        "/Encrypt 4 0 R /ID [<0123456789ABCDEF0123456789ABCDEF> "
        "<0123456789ABCDEF0123456789ABCDEF>] ");
}

TEST(DocumentCommandTest, AFileOutOfTimeIsGivenUpAndTheNextIsRead) {
    ScratchDir dir;
    const std::string hang = dir.Write("hang.pdf", Bytes(testing::PdfDrawnForHours()));
    const std::string good = dir.Write(
        "good.png", testing::BmpToPng(testing::DrawSymbol(testing::Encode("read after it", 2, 'M'),
                                                          testing::Framed(4, 4))));
    const testing::RunResult run = RunDecode({"--timeout", "2", hang, good});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Out, "read after it\n");
    EXPECT_EQ(run.Err, "velmira-decode: " + hang + ": gave up after 2 s\n");

    const testing::RunResult asJson = RunDecode({"--json", "--timeout=1", hang});
    EXPECT_EQ(json::parse(asJson.Out)["error"]["detail"], "gave up after 1 s") << asJson.Out;
    for (const char* bad : {"-1", "1.5", "x", "", "86401"}) {
        EXPECT_EQ(RunDecode({"--timeout", bad, good}).Exit, 2) << bad;
    }
}

TEST(DocumentCommandTest, APageTooLargeForOneRenderIsReadInOverlappingTiles) {
    // A banner 200 inches wide and 10 high: drawn whole within 10,000 px it has 50 dpi, where
    // a module of 1.1 pt is under 1 px. Its symbols, one every 397 pt, lie across the tiles of
    // 150 dpi and in their overlaps.
    constexpr double kHeight = 720, kModule = 1.1, kTop = 300;
    constexpr int kSymbols = 36;
    std::string content = "0 g\n";
    std::vector<std::string> texts;
    for (int k = 0; k < kSymbols; ++k) {
        texts.push_back("banner " + std::to_string(k + 1));
        const testing::Symbol symbol = testing::Encode(texts.back(), 2, 'M');
        const double left = 60 + 397.0 * k;
        for (int y = 0; y < symbol.Width; ++y) {
            for (int x = 0; x < symbol.Width; ++x) {
                if (!symbol.IsDark(x, y)) continue;
                char rect[96];
                std::snprintf(rect, sizeof rect, "%.2f %.2f %.2f %.2f re\n", left + x * kModule,
                              kHeight - kTop - (y + 1) * kModule, kModule, kModule);
                content += rect;
            }
        }
    }
    content += "f";
    ScratchDir dir;
    const std::string pdf =
        dir.Write("banner.pdf", Bytes(PdfWithContent(content, 1, "0 0 14400 720")));
    const json line = ReadJson({"--json", pdf});
    ASSERT_EQ(line["symbolCount"], kSymbols) << line.dump();
    for (int k = 0; k < kSymbols; ++k) {
        const json& s = line["symbols"][static_cast<std::size_t>(k)];
        EXPECT_EQ(s["text"], texts[static_cast<std::size_t>(k)]);
        EXPECT_NEAR(s["position"][0][0].get<double>(), 60 + 397.0 * k, 1.0) << s.dump();
        EXPECT_NEAR(s["position"][0][1].get<double>(), kTop, 1.0) << s.dump();
    }
    // 30,000 × 1,500 px at 150 dpi: ten tiles of 4,096 px that overlap by the side of a
    // version 40 symbol of 2 px modules at 50 dpi, 1,110 px at 150.
    const testing::RunResult explained = RunDecode({"--explain", pdf});
    EXPECT_NE(explained.Out.find("\n  page 1: drawn whole at 50 dpi, and in 10 × 1 overlapping "
                                 "tiles of 4,096 × 1,500 px at 150 dpi\n"),
              std::string::npos)
        << explained.Out;
}

TEST(DocumentCommandTest, ADocumentThatCannotBeReadSaysWhyAndWhatToDo) {
    ScratchDir dir;
    const std::string manyPages = dir.Write("many.pdf", Bytes(PdfWithContent("", 5000)));
    const std::string deep =
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" ") + "viewBox=\"0 0 37 37\">";
    std::string nested = deep;
    for (int level = 0; level < 3000; ++level)
        nested += "<g>";
    for (int level = 0; level < 3000; ++level)
        nested += "</g>";
    const std::string deepSvg = dir.Write("deep.svg", Bytes(nested + "</svg>"));
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Told;  // after "velmira-decode: FILE: "
    };
    const Case cases[] = {
        {{dir.Write("empty.pdf", Bytes(std::string()))}, 1, "the file is empty"},
        {{dir.Write("empty.svg", Bytes(std::string()))}, 1, "the file is empty"},
        {{manyPages},
         1,
         "the PDF has 5,000 pages, more than the 1,000 read at once; choose some with --pages"},
        {{"--pages", "1-1500", manyPages},
         1,
         "the PDF has 5,000 pages and --pages chooses 1,500 of them, more than the 1,000 read at "
         "once; choose fewer"},
        {{"--pages", "4991-", manyPages}, 3, "no QR Code symbol found"},
        {{deepSvg},
         1,
         "the SVG nests its elements too deeply for Qt's renderer (3001 levels, of at most 2048); "
         "saved with fewer nested groups, or as a PDF, it can be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.back() + " " + c.Told);
        const testing::RunResult run = RunDecode(c.Args);
        EXPECT_EQ(run.Exit, c.Exit);
        EXPECT_EQ(run.Err, "velmira-decode: " + c.Args.back() + ": " + c.Told + "\n");
    }
}

TEST(DocumentCommandTest, EncryptedAndDamagedPdfsAreErrorsOfTheirFile) {
    ScratchDir dir;
    const std::string encrypted = dir.Write("locked.pdf", Bytes(EncryptedPdf()));
    testing::RunResult run = RunDecode({encrypted});
    EXPECT_EQ(run.Exit, 1);
    EXPECT_EQ(run.Err, "velmira-decode: " + encrypted +
                           ": cannot read the PDF: it is encrypted and needs a password\n");

    const QByteArray whole = testing::WritePdf({{{At("cut short", 3, 40, 50, 30)}, 10}});
    // Cut anywhere, a PDF is read as far as poppler can mend it, or is an error of its file.
    for (const double part : {0.9, 0.5, 0.1}) {
        SCOPED_TRACE(part);
        const std::string cut = dir.Write(
            "cut.pdf",
            Bytes(whole.left(static_cast<qsizetype>(static_cast<double>(whole.size()) * part))));
        run = RunDecode({cut});
        if (run.Exit == 0) {
            EXPECT_EQ(run.Out, "cut short\n");
        } else {
            EXPECT_EQ(run.Exit, 1);
            EXPECT_EQ(run.Err.rfind("velmira-decode: " + cut + ": ", 0), 0u) << run.Err;
        }
    }
    for (const std::string& bad :
         {std::string("%PDF-1.7\n"), std::string("%PDF-\0\xff trailer", 14)}) {
        const std::string file = dir.Write("bad.pdf", Bytes(bad));
        run = RunDecode({file});
        EXPECT_EQ(run.Exit, 1);
        EXPECT_EQ(run.Err.rfind("velmira-decode: " + file + ": cannot read the PDF", 0), 0u)
            << run.Err;
    }
}

TEST(DocumentCommandTest, SvgSymbolsReadAtWholePixelsAModule) {
    struct Case {
        double Module, Left, Top;  // user units
        bool Transparent;
    };
    const Case cases[] = {
        {1, 0, 0, false}, {10, -50, 20, true}, {0.5, 3, 7, false}, {2.5, 0, 0, true}};
    ScratchDir dir;
    const testing::Symbol symbol = testing::Encode("svg symbol", 4, 'Q');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Module);
        const std::string svg = dir.Write(
            "symbol.svg", Bytes(testing::WriteSvg(symbol, c.Module, c.Left, c.Top, c.Transparent)));
        const json line = ReadJson({"--json", svg});
        ASSERT_EQ(line["symbolCount"], 1) << line.dump();
        const json& s = line["symbols"][0];
        EXPECT_EQ(s["text"], "svg symbol");
        EXPECT_EQ(s["page"], 1);
        EXPECT_NEAR(s["position"][0][0].get<double>(), c.Left + 4 * c.Module, c.Module / 10);
        EXPECT_NEAR(s["position"][0][1].get<double>(), c.Top + 4 * c.Module, c.Module / 10);
        // Each module a whole number of pixels: 4 of them at the dpi read.
        EXPECT_DOUBLE_EQ(s["dpi"].get<double>() / 96 * c.Module, 4.0);
        EXPECT_DOUBLE_EQ(s["modulePitch"][0].get<double>(), 4.0);
    }
}

// A label: the symbol (one user unit a module), and beside it lines of text in a font, which Qt
// draws through its font database.
std::string LabelSvg(const testing::Symbol& symbol) {
    const std::string drawn = testing::WriteSvg(symbol, 1);
    // The symbol's modules, without the XML declaration and the root element round them.
    const std::size_t begin = drawn.find(">\n", drawn.find("<svg")) + 2;
    const std::string modules = drawn.substr(begin, drawn.rfind("</svg>") - begin);
    const std::string side = std::to_string(symbol.Width + 8);
    const std::string wide = std::to_string(3 * (symbol.Width + 8));
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
           wide + " " + side + "\">\n<rect width=\"" + wide + "\" height=\"" + side +
           "\" fill=\"#fff\"/>\n" + modules + "<text x=\"" + side +
           "\" y=\"12\" font-family=\"sans-serif\" font-size=\"8\">Velmira parts</text>\n" +
           "<text x=\"" + side +
           "\" y=\"24\" font-size=\"6\"><tspan font-weight=\"bold\">No.</tspan> 4711 "
           "ラベル</text>\n</svg>\n";
}

TEST(DocumentCommandTest, AnSvgLabelsTextIsDrawnAndTheBatchGoesOn) {
    ScratchDir dir;
    const std::string good =
        dir.Write("good.png", testing::BmpToPng(testing::DrawSymbol(
                                  testing::Encode("good png", 2, 'M'), testing::Framed(4, 4))));
    const std::string label =
        dir.Write("label.svg", Bytes(LabelSvg(testing::Encode("label 4711", 3, 'M'))));
    // No display, or one named that nobody serves: the reader's platform is its own choice.
    const std::vector<std::vector<std::string>> environments = {
        {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
        {"DISPLAY=:97", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORMTHEME=gtk3"},
        {"WAYLAND_DISPLAY=wayland-97", "QT_QPA_PLATFORM=wayland"},
    };
    for (const auto& environment : environments) {
        SCOPED_TRACE(environment[0]);
        for (const std::string jobs : {"1", "4"}) {
            SCOPED_TRACE(jobs);
            testing::Streams streams;
            streams.Environment = environment;
            const testing::RunResult run =
                testing::RunDecodeWith({"--json", "--jobs", jobs, good, label, good}, streams);
            EXPECT_EQ(run.Exit, 0) << run.Err;
            EXPECT_EQ(run.Err, "");
            const std::vector<std::string> lines = testing::Lines(run.Out);
            ASSERT_EQ(lines.size(), 3u) << run.Out;
            const std::string texts[] = {"good png", "label 4711", "good png"};
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(json::parse(lines[k])["text"], texts[k]) << lines[k];
            EXPECT_EQ(json::parse(lines[1])["file"], label);
        }
    }
}

// A loopback listener that counts the connections made to it.
class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            throw std::runtime_error("cannot listen on the loopback address");
        }
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return port_; }
    // The connections waiting, after at most `wait` for the first.
    int Connections(std::chrono::milliseconds wait) {
        int count = 0;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, count == 0 ? static_cast<int>(wait.count()) : 0) > 0) {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) break;
            ::close(client);
            ++count;
        }
        return count;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST(DocumentCommandTest, AnSvgsExternalReferencesAreNeverFollowed) {
    ScratchDir dir;
    Listener listener;
    // A picture that would cover the symbol, were it loaded.
    QImage cover(8, 8, QImage::Format_RGB32);
    cover.fill(Qt::black);
    const std::string coverPath = dir.Path() + "/cover.png";
    ASSERT_TRUE(cover.save(QString::fromStdString(coverPath)));
    const std::string url = "http://127.0.0.1:" + std::to_string(listener.Port()) + "/cover.png";
    const std::string extra =
        "<image x=\"0\" y=\"0\" width=\"37\" height=\"37\" xlink:href=\"" + url + "\"/>\n" +
        "<image x=\"0\" y=\"0\" width=\"37\" height=\"37\" href=\"" + url + "\"/>\n" +
        "<image x=\"0\" y=\"0\" width=\"37\" height=\"37\" xlink:href=\"" + coverPath + "\"/>\n" +
        "<image x=\"0\" y=\"0\" width=\"37\" height=\"37\" xlink:href=\"file://" + coverPath +
        "\"/>\n" + "<use xlink:href=\"" + url + "#x\"/>\n";
    const std::string svg =
        dir.Write("linked.svg", Bytes(testing::WriteSvg(testing::Encode("nothing fetched", 2, 'M'),
                                                        1, 0, 0, false, extra)));
    const testing::RunResult run = RunDecode({svg});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "nothing fetched\n");
    EXPECT_EQ(listener.Connections(std::chrono::milliseconds(500)), 0);
}

// ImageMagick's convert run on `args`, its exit status.
int Convert(const std::vector<std::string>& args) {
    return testing::RunTool(VELMIRA_CONVERT, args);
}

TEST(DocumentCommandTest, EveryFrameOfAGifAndPageOfATiffIsReadAsAPage) {
    ScratchDir dir;
    // Frames of one size: libqrencode's symbols of version 2 at 4 px a module, or (for no
    // text) such a frame painted over in white.
    int drawn = 0;
    const auto frame = [&](const std::string& text) {
        const std::vector<std::uint8_t> png = testing::BmpToPng(testing::DrawSymbol(
            testing::Encode(text.empty() ? "white" : text, 2, 'M'), testing::Framed(4, 4)));
        QImage picture = QImage::fromData(png.data(), static_cast<int>(png.size()));
        if (text.empty()) picture.fill(Qt::white);
        const std::string path = dir.Path() + "/frame" + std::to_string(++drawn) + ".png";
        EXPECT_TRUE(picture.save(QString::fromStdString(path)));
        return path;
    };
    const auto made = [&](const std::string& name, std::vector<std::string> args) {
        const std::string path = dir.Path() + "/" + name;
        args.push_back(path);
        EXPECT_EQ(Convert(args), 0) << name;
        return path;
    };
    const std::string gif = made(
        "animated.gif", {"-delay", "20", frame(""), frame("second frame"), frame("third frame")});
    const std::string tiff = made("pages.tiff", {frame("page one"), frame("page two")});
    const std::string still = made("still.gif", {frame("one frame")});
    const std::string blank = made("blank.gif", {"-delay", "20", frame(""), frame("")});
    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Out, Err;
    };
    const Case cases[] = {
        {{"-H", gif}, 0, gif + ":2: second frame\n" + gif + ":3: third frame\n", ""},
        {{"-H", "--pages", "3", gif}, 0, gif + ":3: third frame\n", ""},
        {{"-H", tiff}, 0, tiff + ":1: page one\n" + tiff + ":2: page two\n", ""},
        {{"-H", still}, 0, still + ": one frame\n", ""},
        {{blank}, 3, "", "velmira-decode: " + blank + ": no QR Code symbol found\n"},
        {{"--pages", "4-", gif},
         1,
         "",
         "velmira-decode: " + gif + ": the file holds 3 pictures; --pages chooses none of them\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const testing::RunResult run = RunDecode(c.Args);
        EXPECT_EQ(run.Exit, c.Exit) << run.Err;
        EXPECT_EQ(run.Out, c.Out);
        EXPECT_EQ(run.Err, c.Err);
    }
    // A TIFF cut short in its last page keeps the pages before it.
    const std::string pages = made("three.tiff", {frame("page one"), frame("page two"), frame("")});
    const std::string whole = testing::Slurp(pages);
    const std::string cut =
        dir.Write("cut.tiff", Bytes(whole.substr(0, whole.size() - whole.size() / 10)));
    EXPECT_EQ(RunDecode({"-H", cut}).Out, cut + ":1: page one\n" + cut + ":2: page two\n");

    // Each symbol names its picture as a page; a picture of one frame names none.
    const json frames = ReadJson({"--json", gif});
    ASSERT_EQ(frames["symbolCount"], 2) << frames.dump();
    EXPECT_EQ(frames["symbols"][0]["page"], 2);
    EXPECT_EQ(frames["symbols"][1]["page"], 3);
    EXPECT_NEAR(frames["symbols"][1]["position"][0][0].get<double>(), 16, 0.5);
    const json one = ReadJson({"--json", still});
    ASSERT_EQ(one["symbolCount"], 1) << one.dump();
    EXPECT_FALSE(one["symbols"][0].contains("page")) << one.dump();
}

// Documents wait for the application that draws them while a stream waits for the memory they
// hold: the stream waits outside Qt, so the application is made, the documents are read and
// give their memory back, and the batch ends. It once waited for ever.
TEST(DocumentCommandTest, DocumentsAndAStreamWaitingForMemoryEndTheBatch) {
    const ScratchDir dir;
    std::vector<std::string> args{"--jobs", "4", "--memory-limit", "64M"};
    for (int k = 0; k < 3; ++k) {
        args.push_back(dir.Write("page" + std::to_string(k) + ".pdf",
                                 Bytes(testing::WritePdf({{{At("waits", 2, 30, 30, 30)}}}))));
    }
    args.push_back("/dev/zero");
    const int in = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    const std::string outPath = dir.Path() + "/stdout";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const pid_t pid = testing::StartDecode(args, dir.Path(), in, out, in);
    ::close(in);
    ::close(out);
    ASSERT_GT(pid, 0);
    int status = 0;
    pid_t ended = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        FAIL() << "the batch never ended";
    }
    // The stream is past the limit; every document is read.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(testing::Slurp(outPath), "waits\nwaits\nwaits\n");
}

TEST(DocumentCommandTest, DirectoryWalksTakeDocumentsByContent) {
    ScratchDir dir;
    fs::create_directories(dir.Path() + "/docs");
    dir.Write("docs/a.dat", Bytes(testing::WritePdf({{{At("walked pdf", 2, 30, 30, 30)}}})));
    dir.Write("docs/b.dat",
              Bytes("<!-- made by hand -->\n" +
                    testing::WriteSvg(testing::Encode("walked svg", 2, 'M'), 1).substr(39)));
    dir.Write("docs/c.txt", Bytes(std::string("%PDF is how a PDF begins\n")));
    const testing::RunResult run = RunDecode({dir.Path() + "/docs"});
    EXPECT_EQ(run.Exit, 0) << run.Err;
    EXPECT_EQ(run.Out, "walked pdf\nwalked svg\n");
}

}  // namespace
}  // namespace velmira::cli

// The library's interface as an integrator meets it: pixels of every layout and stride, picture
// and document files, and views and files it must refuse without crashing.
#include <gtest/gtest.h>

#include <QByteArray>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/library/LibraryPage.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/MicroQrSymbols.h"
#include "tests/support/PageDrawing.h"
#include "velmira/Reader.h"
#include "velmira/velmira.h"

namespace velmira {
namespace {

using testing::Canvas;
using testing::LibraryPage;

const LibraryPage& ThreeSymbols() {
    static const LibraryPage page = testing::ThreeSymbolLibraryPage();
    return page;
}

std::vector<std::string> TextsOf(const ReadResult& result) {
    std::vector<std::string> texts;
    for (const Symbol& s : result.symbols)
        texts.push_back(s.text);
    return texts;
}

// The canvas laid out in `format`, each row `padding` bytes longer than its pixels, the
// padding dark so that a reader that misplaces a row sees it. Transparent where `clear` says,
// there black: only a reader that composites on white sees the light modules.
std::vector<std::uint8_t> Laid(const Canvas& canvas, PixelFormat format, int padding,
                               bool clearLight = false) {
    const int per = format == PixelFormat::Grey8                               ? 1
                    : format == PixelFormat::RGB || format == PixelFormat::BGR ? 3
                                                                               : 4;
    const std::size_t stride = static_cast<std::size_t>(canvas.Width() * per + padding);
    std::vector<std::uint8_t> bytes(stride * static_cast<std::size_t>(canvas.Height()), 0);
    for (int y = 0; y < canvas.Height(); ++y) {
        std::uint8_t* p = bytes.data() + y * stride;
        for (int x = 0; x < canvas.Width(); ++x) {
            testing::Rgb c = canvas.At(x, y);
            std::uint8_t alpha = 255;
            if (clearLight && c == testing::kWhite) {
                c = testing::kBlack;
                alpha = 0;
            }
            switch (format) {
                case PixelFormat::Grey8:
                    *p++ = static_cast<std::uint8_t>((c.R * 299 + c.G * 587 + c.B * 114) / 1000);
                    break;
                case PixelFormat::RGB:
                    for (const std::uint8_t v : {c.R, c.G, c.B})
                        *p++ = v;
                    break;
                case PixelFormat::BGR:
                    for (const std::uint8_t v : {c.B, c.G, c.R})
                        *p++ = v;
                    break;
                case PixelFormat::RGBA:
                    for (const std::uint8_t v : {c.R, c.G, c.B, alpha})
                        *p++ = v;
                    break;
                case PixelFormat::BGRA:
                    for (const std::uint8_t v : {c.B, c.G, c.R, alpha})
                        *p++ = v;
                    break;
                case PixelFormat::ARGB:
                    for (const std::uint8_t v : {alpha, c.R, c.G, c.B})
                        *p++ = v;
                    break;
            }
        }
    }
    return bytes;
}

struct LayoutCase {
    const char* Name;
    PixelFormat Format;
    int Padding;  // bytes a row beyond its pixels; the stride is given as 0 when none
    bool ClearLight;

    friend void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.Name; }
};

class PixelLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PixelLayoutTest, ReadsEverySymbolOfThePageWhereItLies) {
    const LayoutCase& c = GetParam();
    const LibraryPage& page = ThreeSymbols();
    const std::vector<std::uint8_t> bytes = Laid(page.Pixels, c.Format, c.Padding, c.ClearLight);
    ImageView view;
    view.data = bytes.data();
    view.width = page.Pixels.Width();
    view.height = page.Pixels.Height();
    view.format = c.Format;
    view.stride = c.Padding == 0 ? 0 : static_cast<std::ptrdiff_t>(bytes.size() / view.height);

    const ReadResult result = Read(view);
    ASSERT_EQ(result.status, ReadStatus::Read) << result.error;
    ASSERT_EQ(TextsOf(result), page.Texts);
    for (std::size_t s = 0; s < result.symbols.size(); ++s) {
        const Symbol& symbol = result.symbols[s];
        EXPECT_TRUE(symbol.integrity.intact);
        EXPECT_EQ(symbol.page, 0);
        EXPECT_EQ(symbol.orientation, 0);
        EXPECT_FALSE(symbol.mirrored);
        EXPECT_EQ(symbol.level, ErrorLevel::M);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(symbol.position[i].x, page.Corners[s][i][0], 1.0) << s << " corner " << i;
            EXPECT_NEAR(symbol.position[i].y, page.Corners[s][i][1], 1.0) << s << " corner " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PixelLayoutTest,
                         ::testing::Values(LayoutCase{"Grey8Packed", PixelFormat::Grey8, 0, false},
                                           LayoutCase{"Grey8Padded", PixelFormat::Grey8, 3, false},
                                           LayoutCase{"RgbPacked", PixelFormat::RGB, 0, false},
                                           LayoutCase{"RgbPadded", PixelFormat::RGB, 5, false},
                                           LayoutCase{"BgrPadded", PixelFormat::BGR, 1, false},
                                           LayoutCase{"RgbaClearLight", PixelFormat::RGBA, 0, true},
                                           LayoutCase{"BgraClearLight", PixelFormat::BGRA, 8, true},
                                           LayoutCase{"ArgbClearLight", PixelFormat::ARGB, 4,
                                                      true}),
                         [](const auto& layout) { return std::string(layout.param.Name); });

TEST(LibraryReadTest, ASymbolsSegmentsAndBytesAreTheEncodersInput) {
    // Numeric then byte data, as the encoder was told.
    const auto symbol =
        testing::EncodeSegments({{QR_MODE_NUM, "0123456789"}, {QR_MODE_8, "velmira"}}, 2, 'Q');
    ASSERT_TRUE(symbol);
    const Canvas canvas = testing::SymbolCanvas(*symbol, testing::Framed(4, 4));
    const std::vector<std::uint8_t> bytes = Laid(canvas, PixelFormat::RGB, 0);
    const ReadResult result =
        Read({bytes.data(), canvas.Width(), canvas.Height(), PixelFormat::RGB, 0});
    ASSERT_EQ(result.symbols.size(), 1u) << result.error;
    const Symbol& s = result.symbols[0];
    EXPECT_EQ(s.text, "0123456789velmira");
    EXPECT_EQ(s.bytes, "0123456789velmira");
    ASSERT_EQ(s.segments.size(), 2u);
    EXPECT_EQ(s.segments[0].mode, Mode::Numeric);
    EXPECT_EQ(s.segments[0].count, 10);
    EXPECT_EQ(s.segments[1].mode, Mode::Byte);
    EXPECT_EQ(s.segments[1].text, "velmira");
    EXPECT_EQ(s.version, 2);
    EXPECT_EQ(s.level, ErrorLevel::Q);
    EXPECT_EQ(s.mask, symbol->FormatMask);
    EXPECT_TRUE(s.complete);
    EXPECT_EQ(s.integrity.codewords, 44);  // version 2: 44 codewords (ISO/IEC 18004, Table 9)
    EXPECT_EQ(s.integrity.damagedCodewords, 0);
}

TEST(LibraryReadTest, ThePicturesWithoutASymbolAreAnEmptyResult) {
    Canvas blank(400, 300);
    Canvas page = blank;
    for (int x = 20; x < 380; ++x)
        page.Set(x, 150, testing::kBlack);  // a rule, no symbol
    for (const Canvas* canvas : {&blank, &page}) {
        const std::vector<std::uint8_t> bytes = Laid(*canvas, PixelFormat::Grey8, 0);
        for (const Profile profile : {Profile::Full, Profile::Designed}) {
            ReadOptions options;
            options.profile = profile;
            const ReadResult result = Read(
                {bytes.data(), canvas->Width(), canvas->Height(), PixelFormat::Grey8, 0}, options);
            EXPECT_TRUE(result.symbols.empty());
            EXPECT_EQ(result.status, ReadStatus::NothingFound) << result.error;
        }
    }
}

TEST(LibraryReadTest, TheDesignedProfileReadsASymbolAloneAsShiftJis) {
    // Byte data of Shift-JIS, which the full profile would take as UTF-8 were it valid.
    const Canvas canvas = testing::SymbolCanvas(
        testing::Encode(testing::Utf8ToShiftJis("読み取り"), 3, 'L'), testing::Framed(3, 4));
    const std::vector<std::uint8_t> bytes = Laid(canvas, PixelFormat::Grey8, 0);
    ReadOptions options;
    options.profile = Profile::Designed;
    const ReadResult result =
        Read({bytes.data(), canvas.Width(), canvas.Height(), PixelFormat::Grey8, 0}, options);
    ASSERT_EQ(TextsOf(result), std::vector<std::string>{"読み取り"}) << result.error;
}

// A symbol alone on a white canvas of its own, as grey pixels.
struct GreyPicture {
    Canvas Pixels;
    std::vector<std::uint8_t> Bytes;
    ImageView View() const {
        return {Bytes.data(), Pixels.Width(), Pixels.Height(), PixelFormat::Grey8, 0};
    }
};

GreyPicture Alone(const testing::Symbol& symbol) {
    GreyPicture picture{testing::SymbolCanvas(symbol, testing::Framed(4, 4)), {}};
    picture.Bytes = Laid(picture.Pixels, PixelFormat::Grey8, 0);
    return picture;
}

TEST(LibraryReadTest, ADamagedSymbolIsMendedByDefaultAndUnverifiedWithCorrectionOff) {
    testing::Symbol symbol = testing::Encode("DAMAGED BUT MENDED", 2, 'H');
    // The bottom-right 3 × 3 modules hold the first data codewords in every version.
    for (int row = symbol.Width - 3; row < symbol.Width; ++row) {
        for (int col = symbol.Width - 3; col < symbol.Width; ++col) {
            std::uint8_t& dark = symbol.Dark[static_cast<std::size_t>(row * symbol.Width + col)];
            dark = dark ? 0 : 1;
        }
    }
    const GreyPicture picture = Alone(symbol);

    // With correction off the full profile still verifies: nothing is listed, and the text as
    // sampled is kept apart.
    ReadOptions off;
    off.correction = Correction::Off;
    const ReadResult asStored = Read(picture.View(), off);
    EXPECT_TRUE(asStored.symbols.empty());
    EXPECT_EQ(asStored.status, ReadStatus::Damaged);
    ASSERT_TRUE(asStored.unverified);
    EXPECT_EQ(asStored.unverified->verification, Verification::Damaged);
    EXPECT_FALSE(asStored.unverified->integrity.intact);
    EXPECT_GT(asStored.unverified->integrity.damagedCodewords, 0);
    EXPECT_EQ(asStored.unverified->integrity.corrected, 0);

    // The designed profile lists it as it stands, as before.
    ReadOptions designed;
    designed.profile = Profile::Designed;
    const ReadResult asDesigned = Read(picture.View(), designed);
    ASSERT_EQ(asDesigned.symbols.size(), 1u) << asDesigned.error;
    EXPECT_FALSE(asDesigned.symbols[0].integrity.intact);
    EXPECT_EQ(asDesigned.symbols[0].verification, Verification::Damaged);
    EXPECT_EQ(asStored.unverified->text, asDesigned.symbols[0].text);

    // By default, and as asked in either way, the full profile corrects.
    ReadOptions asked;
    asked.correct = true;
    ReadOptions on;
    on.correction = Correction::On;
    for (const ReadOptions& correct : {ReadOptions{}, asked, on}) {
        const ReadResult mended = Read(picture.View(), correct);
        ASSERT_EQ(TextsOf(mended), std::vector<std::string>{"DAMAGED BUT MENDED"}) << mended.error;
        EXPECT_FALSE(mended.symbols[0].integrity.intact);
        EXPECT_EQ(mended.symbols[0].verification, Verification::Corrected);
        EXPECT_GT(mended.symbols[0].integrity.corrected, 0);
        EXPECT_EQ(mended.symbols[0].integrity.corrected,
                  mended.symbols[0].integrity.damagedCodewords);
        EXPECT_FALSE(mended.unverified);
    }
}

// A level H symbol with a logo over its centre, as they are printed: read by default,
// corrected, and reported so with the codewords the logo covers.
TEST(LibraryReadTest, ALogoOverALevelHSymbolReadsCorrectedByDefault) {
    const std::string text = "https://example.org/velmira/logo";
    const testing::Symbol clean = testing::Encode(text, 5, 'H');
    const testing::Symbol logo = testing::WithLogo(clean, 9);
    const int covered = testing::CodewordsChanged(clean, logo);
    ASSERT_GT(covered, 4);
    const GreyPicture picture = Alone(logo);
    const ReadResult result = Read(picture.View());
    ASSERT_EQ(TextsOf(result), std::vector<std::string>{text}) << result.error;
    const Symbol& symbol = result.symbols[0];
    EXPECT_EQ(symbol.verification, Verification::Corrected);
    EXPECT_FALSE(symbol.integrity.intact);
    EXPECT_EQ(symbol.integrity.damagedCodewords, covered);
    EXPECT_EQ(symbol.integrity.corrected, covered);
    // Version 5-H: 134 codewords (ISO/IEC 18004 Table 9).
    EXPECT_EQ(symbol.integrity.codewords, 134);

    ReadOptions off;
    off.correction = Correction::Off;
    const ReadResult uncorrected = Read(picture.View(), off);
    EXPECT_TRUE(uncorrected.symbols.empty());
    EXPECT_EQ(uncorrected.status, ReadStatus::Damaged);
}

TEST(LibraryReadTest, ASymbolBeyondCorrectionAmongTextIsDamaged) {
    testing::Symbol symbol = testing::Encode("BEYOND", 2, 'L');
    // Every other module of the right-hand four columns below the format information: some
    // eight codewords, past the five that version 2-L corrects.
    for (int row = 9; row < symbol.Width; ++row) {
        for (int col = symbol.Width - 4; col < symbol.Width; col += 1 + (row % 2)) {
            std::uint8_t& dark = symbol.Dark[static_cast<std::size_t>(row * symbol.Width + col)];
            dark = dark ? 0 : 1;
        }
    }
    testing::Page page(420, 260, testing::kPaper);
    page.Text(200, 30, 400, 5, testing::kInk);
    page.Draw(symbol, testing::OnPage(30, 40, 5));
    const std::vector<std::uint8_t> bytes = Laid(page.Pixels(), PixelFormat::Grey8, 0);
    for (const bool correct : {false, true}) {
        ReadOptions options;
        options.correct = correct;
        const ReadResult result = Read(
            {bytes.data(), page.Pixels().Width(), page.Pixels().Height(), PixelFormat::Grey8, 0},
            options);
        EXPECT_EQ(result.status, ReadStatus::Damaged) << correct << " " << result.error;
        EXPECT_TRUE(result.symbols.empty()) << correct;
    }
}

TEST(LibraryReadTest, TheByteEncodingChosenReadsByteData) {
    // "café" in ISO-8859-1: not UTF-8, so Auto reads it as Shift-JIS.
    const GreyPicture picture = Alone(testing::Encode("caf\xE9", 1, 'M'));
    ReadOptions latin;
    latin.byteEncoding = ByteEncoding::Iso8859_1;
    EXPECT_EQ(TextsOf(Read(picture.View(), latin)), std::vector<std::string>{"café"});
    const ReadResult automatic = Read(picture.View());
    ASSERT_EQ(automatic.symbols.size(), 1u) << automatic.error;
    EXPECT_NE(automatic.symbols[0].text, "café");
    EXPECT_EQ(automatic.symbols[0].bytes, "caf\xE9");
}

TEST(LibraryReadTest, HostileViewsFailWithAReason) {
    static const std::uint8_t pixels[64] = {};
    const struct {
        const char* Name;
        ImageView View;
    } cases[] = {
        {"zero width", {pixels, 0, 8, PixelFormat::Grey8, 0}},
        {"negative height", {pixels, 8, -1, PixelFormat::Grey8, 0}},
        {"no data", {nullptr, 8, 8, PixelFormat::Grey8, 0}},
        {"stride short of a row", {pixels, 8, 8, PixelFormat::RGB, 23}},
        {"negative stride", {pixels, 8, 8, PixelFormat::Grey8, -8}},
        {"rows past memory", {pixels, INT_MAX, INT_MAX, PixelFormat::ARGB, PTRDIFF_MAX / 2}},
        {"grey wider than any picture", {pixels, INT_MAX, 2, PixelFormat::Grey8, 0}},
        {"colour wider than any picture", {pixels, INT_MAX / 4, 2, PixelFormat::RGBA, 0}},
        {"unknown format", {pixels, 8, 8, static_cast<PixelFormat>(77), 0}},
    };
    for (const auto& c : cases) {
        const ReadResult result = Read(c.View);
        EXPECT_EQ(result.status, ReadStatus::Failed) << c.Name;
        EXPECT_FALSE(result.error.empty()) << c.Name;
        EXPECT_TRUE(result.symbols.empty()) << c.Name;
    }
}

TEST(LibraryReadTest, APictureBeyondTheMemoryLimitIsRefused) {
    const std::vector<std::uint8_t> bytes(1000 * 1000, 255);
    ReadOptions options;
    options.memoryLimit = 1 << 20;
    const ReadResult result = Read({bytes.data(), 1000, 1000, PixelFormat::Grey8, 0}, options);
    EXPECT_EQ(result.status, ReadStatus::Failed);
    EXPECT_NE(result.error.find("memory limit"), std::string::npos) << result.error;
}

class LibraryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("velmira-library-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Write(const std::string& name, const void* data, std::size_t size) {
        const std::filesystem::path path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        EXPECT_TRUE(out.good());
        return path.string();
    }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        return Write(name, bytes.data(), bytes.size());
    }
    std::string Write(const std::string& name, const QByteArray& bytes) {
        return Write(name, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    std::filesystem::path dir_;
};

TEST_F(LibraryFileTest, ReadsAPngPageOfThreeSymbols) {
    const std::string path = Write("page.png", ThreeSymbols().Pixels.Png());
    const ReadResult result = ReadFile(path);
    EXPECT_EQ(result.status, ReadStatus::Read) << result.error;
    EXPECT_EQ(TextsOf(result), ThreeSymbols().Texts);
}

TEST_F(LibraryFileTest, EachSymbolNamesItsTypeAndVersionAndWhetherTheEdgeCutsIt) {
    struct Kind {
        const char* Name;
        std::string Path;
        std::string Text;
        SymbolType Type;
        int CType;
        std::string VersionName;
        bool Cut;
    };
    std::vector<Kind> kinds;
    const testing::Symbol whole = testing::Encode("QR CODE, WHOLE", 3, 'L');
    kinds.push_back({"a QR Code symbol",
                     Write("whole.png", testing::SymbolCanvas(whole, testing::Framed(4, 4)).Png()),
                     "QR CODE, WHOLE", SymbolType::QrCode, VELMIRA_QR_CODE, "3", false});
    // A version 4-H symbol whose right two modules lie past the picture's edge, through its
    // top-right finder pattern: it reads only through correction.
    const std::string cutText = "https://example.org/cut/4H";
    const testing::Symbol cut = *testing::EncodeString(cutText, 4, 'H');
    testing::Placement at = testing::Framed(4, 4);
    at.CanvasWidth = (4 + cut.Width - 2) * 4;
    at.CanvasHeight = (8 + cut.Width) * 4;
    kinds.push_back({"a QR Code symbol the edge cuts",
                     Write("cut.png", testing::SymbolCanvas(cut, at).Png()), cutText,
                     SymbolType::QrCode, VELMIRA_QR_CODE, "4", true});
    // segno's own picture of an M3 symbol.
    if (!testing::MicroQrSymbols().empty()) {
        kinds.push_back({"a Micro QR symbol",
                         std::string(VELMIRA_MICRO_QR_PICTURES) + "/m3-scale3.png", "MICRO QR 42",
                         SymbolType::MicroQr, VELMIRA_MICRO_QR, "M3", false});
    }
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.Name);
        const ReadResult result = ReadFile(k.Path);
        ASSERT_EQ(TextsOf(result), std::vector<std::string>{k.Text}) << result.error;
        const Symbol& s = result.symbols[0];
        EXPECT_EQ(s.symbolType, k.Type);
        EXPECT_EQ(s.versionName, k.VersionName);
        EXPECT_EQ(s.cutByEdge, k.Cut);
        EXPECT_EQ(s.verification, k.Cut ? Verification::Corrected : Verification::Intact);

        velmira_result* c = velmira_read_file(k.Path.c_str(), nullptr);
        ASSERT_EQ(velmira_result_count(c), 1u);
        EXPECT_EQ(velmira_result_symbol_type(c, 0), k.CType);
        EXPECT_EQ(std::string(velmira_result_version_name(c, 0)), k.VersionName);
        EXPECT_EQ(velmira_result_cut_by_edge(c, 0), k.Cut ? 1 : 0);
        // Out of range: the documented defaults.
        EXPECT_EQ(velmira_result_symbol_type(c, 1), VELMIRA_QR_CODE);
        EXPECT_EQ(std::string(velmira_result_version_name(c, 1)), "");
        EXPECT_EQ(velmira_result_cut_by_edge(c, 1), 0);
        velmira_result_free(c);
    }
}

TEST_F(LibraryFileTest, EachPictureOfATiffIsAPage) {
    // Two pages written by ImageMagick, as Qt writes a TIFF of one page only.
    std::string command = VELMIRA_CONVERT;
    for (const char* text : {"TIFF PAGE ONE", "TIFF PAGE TWO"}) {
        const Canvas canvas =
            testing::SymbolCanvas(testing::Encode(text, 2, 'M'), testing::Framed(4, 4));
        command += " '" + Write(std::string(text) + ".png", canvas.Png()) + "'";
    }
    const std::string tiff = (dir_ / "pages.tiff").string();
    ASSERT_EQ(std::system((command + " '" + tiff + "'").c_str()), 0) << command;

    const ReadResult result = ReadFile(tiff);
    ASSERT_EQ(TextsOf(result), (std::vector<std::string>{"TIFF PAGE ONE", "TIFF PAGE TWO"}))
        << result.error;
    EXPECT_EQ(result.symbols[0].page, 1);
    EXPECT_EQ(result.symbols[1].page, 2);
    ReadOptions second;
    second.pages = {2};
    EXPECT_EQ(TextsOf(ReadFile(tiff, second)), std::vector<std::string>{"TIFF PAGE TWO"});
    second.pages = {3};
    const ReadResult none = ReadFile(tiff, second);
    EXPECT_EQ(none.status, ReadStatus::Failed);
    EXPECT_NE(none.error.find("holds 2 pictures"), std::string::npos) << none.error;
}

testing::SymbolOnPage OnPdfPage(const std::string& text, double left, double top) {
    testing::SymbolOnPage on;
    on.Modules = testing::Encode(text, 2, 'M');
    on.LeftMm = left;
    on.TopMm = top;
    on.SideMm = 30;
    return on;
}

TEST_F(LibraryFileTest, ReadsAPdfOfThreeSymbolsWithTheirPagesInPoints) {
    const std::vector<testing::PdfPage> pages{
        {{OnPdfPage("PAGE ONE TOP", 20, 20), OnPdfPage("PAGE ONE BOTTOM", 120, 220)}, 4},
        {{OnPdfPage("PAGE TWO", 60, 100)}, 2}};
    const std::string path = Write("three.pdf", testing::WritePdf(pages));

    const ReadResult result = ReadFile(path);
    ASSERT_EQ(TextsOf(result),
              (std::vector<std::string>{"PAGE ONE TOP", "PAGE ONE BOTTOM", "PAGE TWO"}))
        << result.error;
    EXPECT_EQ(result.symbols[0].page, 1);
    EXPECT_EQ(result.symbols[1].page, 1);
    EXPECT_EQ(result.symbols[2].page, 2);
    // 60 mm and 100 mm from the top-left corner of the page, in PDF points.
    constexpr double kPointsPerMm = 72 / 25.4;
    EXPECT_NEAR(result.symbols[2].position[0].x, 60 * kPointsPerMm, 4);
    EXPECT_NEAR(result.symbols[2].position[0].y, 100 * kPointsPerMm, 4);

    // Pages past the document, and a page named twice, choose nothing more.
    ReadOptions second;
    second.pages = {2, 0, 99, 2, -1};
    EXPECT_EQ(TextsOf(ReadFile(path, second)), std::vector<std::string>{"PAGE TWO"});
}

TEST_F(LibraryFileTest, ReadsAnSvgWithTextInAProgramWithoutAQtApplication) {
    // Qt draws <text> through its font database, which needs a QGuiApplication.
    const std::string svg = testing::SvgWithCaption("SVG WITH TEXT");
    const std::string path = Write("text.svg", svg.data(), svg.size());
    const ReadResult result = ReadFile(path);
    EXPECT_EQ(TextsOf(result), std::vector<std::string>{"SVG WITH TEXT"}) << result.error;
}

// Which thread is Qt's main one is decided by a process's first read, so each of these runs in
// a process of its own (a death test's, started afresh), whatever ran before it here.
class LibraryThreadDeathTest : public LibraryFileTest {
protected:
    void SetUp() override {
        LibraryFileTest::SetUp();
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const std::string svg = testing::SvgWithCaption("SVG ON A THREAD");
        svg_ = Write("text.svg", svg.data(), svg.size());
        png_ = Write("page.png", ThreeSymbols().Pixels.Png());
    }
    // The SVG read on a thread of its own, after the PNG on this one when `pngFirst`.
    ReadResult SvgOnAThread(bool pngFirst) {
        if (pngFirst && ReadFile(png_).symbols.size() != 3) std::_Exit(3);
        ReadResult result;
        std::thread([&] { result = ReadFile(svg_); }).join();
        return result;
    }

    std::string svg_;
    std::string png_;
};

TEST_F(LibraryThreadDeathTest, TheThreadThatReadsFirstReadsAnSvgWithText) {
    EXPECT_EXIT(
        {
            const ReadResult result = SvgOnAThread(false);
            std::_Exit(TextsOf(result) == std::vector<std::string>{"SVG ON A THREAD"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryThreadDeathTest, AnSvgWithTextOnAnotherThreadIsRefusedNotFatal) {
    // Qt would end the process drawing the text without a QGuiApplication, which only its
    // main thread, here the one that read the PNG, can make.
    EXPECT_EXIT(
        {
            const ReadResult result = SvgOnAThread(true);
            std::_Exit(result.status == ReadStatus::Failed &&
                               result.error.find("QGuiApplication") != std::string::npos
                           ? 0
                           : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LibraryFileTest, ATimeoutBeyondAnyClockIsNoLimit) {
    const std::string path = Write("page.png", ThreeSymbols().Pixels.Png());
    for (const double seconds : {1e300, std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), -1.0}) {
        ReadOptions options;
        options.timeoutSeconds = seconds;
        EXPECT_EQ(TextsOf(ReadFile(path, options)), ThreeSymbols().Texts) << seconds;
    }
}

TEST_F(LibraryFileTest, ADocumentPastItsTimeIsGivenUp) {
    const std::string path = Write("invoice.pdf", testing::InvoicePdf("PAID"));
    ReadOptions options;
    options.timeoutSeconds = 1e-9;  // past before the first page is drawn
    const ReadResult result = ReadFile(path, options);
    EXPECT_EQ(result.status, ReadStatus::Failed);
    EXPECT_NE(result.error.find("gave up after 1e-09 s"), std::string::npos) << result.error;
}

TEST_F(LibraryFileTest, FilesThatCannotBeReadFailWithTheirReason) {
    const std::string empty = Write("empty.png", nullptr, 0);
    const std::string text = Write("notes.png", "not a picture", 13);
    const struct {
        std::string Path;
        const char* Reason;
    } cases[] = {
        {(dir_ / "missing.png").string(), "No such file"},
        {dir_.string(), "Is a directory"},
        {empty, "empty"},
        {text, "picture"},
    };
    for (const auto& c : cases) {
        const ReadResult result = ReadFile(c.Path);
        EXPECT_EQ(result.status, ReadStatus::Failed) << c.Path;
        EXPECT_NE(result.error.find(c.Path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(c.Reason), std::string::npos) << result.error;
    }
}

TEST_F(LibraryFileTest, AFileBeyondTheMemoryLimitIsNotRead) {
    const std::string path = Write("page.png", ThreeSymbols().Pixels.Png());
    ReadOptions options;
    options.memoryLimit = 64 << 10;  // less than the page's pixels take
    const ReadResult result = ReadFile(path, options);
    EXPECT_EQ(result.status, ReadStatus::Failed);
    EXPECT_NE(result.error.find("memory limit"), std::string::npos) << result.error;
}

}  // namespace
}  // namespace velmira

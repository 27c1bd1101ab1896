#include "app/FormMain.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "app/FormDesign.h"
#include "app/FormQRImage.h"
#include "app/SymbolContent.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/QtPicture.h"
#include "tests/app/FakePlatform.h"
#include "tests/app/TestPictures.h"
#include "tests/app/TestPrinters.h"
#include "tests/support/BmpBuilder.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/PageDrawing.h"
#include "tests/support/SymbolFactory.h"
#include "tests/support/UnreadPictures.h"
#include "tests/support/ZintSymbols.h"

namespace velmira::testing {
namespace {

using Message = FakePlatform::Message;
using Line = FakePlatform::Line;

constexpr QRgb kOutlineColour = 0xffe02020;
const QString kDamagedTitle = QStringLiteral("読み取り注意");
const QString kDamagedText = QStringLiteral(
    "読み取った文字列は誤り訂正符号と一致しません。内容が正しくない可能性があります。");
const QString kCorrectionHint =
    QStringLiteral("「誤り訂正を行う」にすると正しく読める可能性があります。");
const QString kNoSymbolOnScreen = QStringLiteral("画面にＱＲコードが見つかりませんでした。");

// The texts of several symbols as the text box shows them: one empty line between two.
QString Joined(const std::vector<std::string>& texts) {
    QStringList lines;
    for (const std::string& text : texts)
        lines << QString::fromStdString(text);
    return lines.join(QStringLiteral("\r\n\r\n"));
}

// Whether one of the lines runs from near `from` to near `to`, in twips, within `slack`.
bool HasLine(const std::vector<Line>& lines, QPointF from, QPointF to, double slack) {
    const auto near = [slack](double a, double b) { return std::abs(a - b) <= slack; };
    return std::any_of(lines.begin(), lines.end(), [&](const Line& l) {
        return (near(l.X1, from.x()) && near(l.Y1, from.y()) && near(l.X2, to.x()) &&
                near(l.Y2, to.y())) ||
               (near(l.X1, to.x()) && near(l.Y1, to.y()) && near(l.X2, from.x()) &&
                near(l.Y2, from.y()));
    });
}

// The four edges of the box, scaled by `scale` from picture pixels to shown twips.
void ExpectOutlined(const std::vector<Line>& lines, const QRect& box, double scale,
                    double slackPixels) {
    const auto at = [scale](double x, double y) { return QPointF(x * scale * 15, y * scale * 15); };
    const double x0 = box.left(), y0 = box.top();
    const double x1 = box.left() + box.width(), y1 = box.top() + box.height();
    const QPointF corners[] = {at(x0, y0), at(x1, y0), at(x1, y1), at(x0, y1)};
    const double slack = slackPixels * scale * 15;
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(HasLine(lines, corners[k], corners[(k + 1) % 4], slack))
            << "edge " << k << " of the symbol at " << box.x() << ", " << box.y();
    }
}

const QString kWelcome = QStringLiteral("ようこそ　『Ｖｅｌｍｉｒａ』へ\r\n\r\nオルバネル");
const std::string kSymbolText = "Velmira reads 0123 and ＱＲコード";

QImage WhitePicture() {
    QImage white(84, 84, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

bool SamePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

class FormMainTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.IsValid());
        form.Form_Load();
    }

    std::string WriteScratch(const std::string& name, const QByteArray& bytes) {
        const std::string path = scratch.Path() + "/" + name;
        WriteFile(path, bytes);
        return path;
    }

    void Open(const std::string& path) {
        platform.DialogAnswers.push_back(QString::fromStdString(path));
        form.MnOpen();
    }

    void Import(const QImage& picture) {
        platform.ClipboardPicture = picture;
        form.MnGetData();
    }

    // 画像全体から探す off, 文字コード Shift-JIS, no correction: the designed reading.
    void ReadAsDesigned() {
        form.MnWholePicture(false);
        form.MnCorrect(false);
        form.MnCharacterSet(CharacterSet::ShiftJis);
    }

    std::vector<Line> OutlineLines() const {
        std::vector<Line> red;
        for (const Line& line : platform.Lines) {
            if (line.Colour == kOutlineColour) red.push_back(line);
        }
        return red;
    }

    // A good decode first, so that a stale result would still be there to see.
    void DecodeOneSymbol() {
        Import(SymbolPicture("earlier result"));
        ASSERT_EQ(platform.TextOrgString, QStringLiteral("earlier result"));
        ASSERT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
        platform.Messages.clear();
    }

    ScratchDir scratch;
    FakePlatform platform;
    TemporaryFiles files;
    decoder::ModuleAnalyzeImage decoder{platform};
    FormQRImage qrImage{platform};
    FormMain form{platform, qrImage, decoder, files,
                  ProgramFacts{"Velmira", "9.8.7", "オルバネル", "maker@example.org"}};
};

TEST_F(FormMainTest, LoadWritesTheWelcomeAndKeepsTheImageWindowHidden) {
    EXPECT_EQ(platform.TextOrgString, kWelcome);
    EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("Velmira"));
}

// The design leaves 255 twips across and 495 down between the window and the text box; a
// window no larger than that leaves the box as it last was.
TEST_F(FormMainTest, ResizeKeepsTheMarginsOfTheDesign) {
    struct Step {
        int WindowWidth, WindowHeight, TextWidth, TextHeight;
    };
    const Step steps[] = {
        {6000, 3000, 5745, 2505},  // larger
        {4000, 1000, 3745, 505},   // smaller
        {255, 1500, 3745, 1005},   // width equal to its margin: width kept
        {100, 495, 3745, 1005},    // both at or under their margins: both kept
        {256, 496, 1, 1},          // one twip over each margin
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << step.WindowWidth << " x " << step.WindowHeight);
        platform.ResizeWindow(WindowId::FormMain, step.WindowWidth, step.WindowHeight);
        form.Form_Resize();
        EXPECT_EQ(platform.TextBox, (TwipsSize{step.TextWidth, step.TextHeight}));
    }
}

// Measured frame included, as at every resize, the designed window leaves less client area
// below its menu bar than the designed box reaches: the box is shortened (or narrowed) until
// its margin there equals the 120 twips on its left, and the resize keeps the new margins.
TEST_F(FormMainTest, LoadFitsTheTextBoxIntoTheClientArea) {
    struct Case {
        const char* What;
        TwipsSize FrameAndMenuBar;
        TwipsSize Loaded;   // the box after the load
        TwipsSize Resized;  // the box in a window of 6000 x 3000 twips
    };
    const Case cases[] = {
        // 5310 x 2070 leaves 5280 x 1425: 360 + 1575 reaches 510 below, 120 + 5055 fits.
        {"openbox: 1-pixel sides, 20 and 5 above and below, an 18-pixel menu bar",
         {30, 645},
         {5055, 1425 - 360 - 120},
         {6000 - 255, 3000 - (2070 - 945)}},
        {"a menu bar alone, 20 pixels", {0, 300}, {5055, 1770 - 480}, {5745, 3000 - (2070 - 1290)}},
        // 5010 x 1170: too narrow as well.
        {"a 10-pixel frame round a 20-pixel title and menu bar",
         {300, 900},
         {5010 - 240, 1170 - 480},
         {6000 - (5310 - 4770), 3000 - (2070 - 690)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        FakePlatform framed;
        framed.FrameAndMenuBar = c.FrameAndMenuBar;
        FormQRImage image{framed};
        FormMain loaded{framed, image, decoder, files, ProgramFacts{}};
        loaded.Form_Load();
        EXPECT_EQ(framed.TextBox, c.Loaded);

        framed.ResizeWindow(WindowId::FormMain, 6000, 3000);
        loaded.Form_Resize();
        EXPECT_EQ(framed.TextBox, c.Resized);
        framed.ResizeWindow(WindowId::FormMain, 5310, 2070);
        loaded.Form_Resize();
        EXPECT_EQ(framed.TextBox, c.Loaded);
    }
}

TEST_F(FormMainTest, OpenCaptionShowsTheNameAfterTheLastSeparator) {
    struct Case {
        const char* Path;
        const char* Caption;
    };
    const Case cases[] = {
        {"C:\\dir\\sub\\code.bmp", "code.bmp - KRV Velmira"},
        {"code.bmp", "code.bmp - KRV Velmira"},
        {"C:\\dir\\", " - KRV Velmira"},
        {"/home/user/pictures/code.bmp", "code.bmp - KRV Velmira"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        Open(c.Path);  // none of them exists, which does not matter to the caption
        EXPECT_EQ(platform.Caption(WindowId::FormMain), QString::fromUtf8(c.Caption));
    }
}

TEST_F(FormMainTest, OpenListsTheDesignedFormatsPngEveryPictureThenPdfAndSvg) {
    platform.DialogAnswers.push_back(std::nullopt);
    form.MnOpen();
    // In their order, but starting on every picture the program reads.
    EXPECT_EQ(platform.DialogInitialFilter, 4u);
    EXPECT_EQ(platform.DialogTitle, QStringLiteral("ＱＲコード画像ファイルを開く"));
    const std::vector<FileFilter> expected = {
        {QStringLiteral("BMPﾌｧｲﾙ(*.bmp)"), QStringLiteral("*.bmp")},
        {QStringLiteral("JPEGﾌｧｲﾙ(*.jpg)"), QStringLiteral("*.jpg")},
        {QStringLiteral("GIFﾌｧｲﾙ(*.gif)"), QStringLiteral("*.gif")},
        {QStringLiteral("PNGﾌｧｲﾙ(*.png)"), QStringLiteral("*.png")},
        {QStringLiteral("画像ﾌｧｲﾙ(*.bmp;*.png;*.jpg;*.gif;*.webp;*.tif;*.pdf;*.svg)"),
         QStringLiteral("*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pdf;*.svg")},
        {QStringLiteral("PDFﾌｧｲﾙ(*.pdf)"), QStringLiteral("*.pdf")},
        {QStringLiteral("SVGﾌｧｲﾙ(*.svg)"), QStringLiteral("*.svg")},
    };
    EXPECT_EQ(platform.DialogFilters, expected);
}

TEST_F(FormMainTest, CancelledOpenChangesNothing) {
    DecodeOneSymbol();
    const QImage clipboard = *platform.ClipboardPicture;
    const QString caption = platform.Caption(WindowId::FormMain);

    platform.DialogAnswers.push_back(std::nullopt);
    form.MnOpen();

    EXPECT_EQ(platform.Caption(WindowId::FormMain), caption);
    EXPECT_EQ(platform.TextOrgString, QStringLiteral("earlier result"));
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_TRUE(SamePixels(*platform.ClipboardPicture, clipboard));
}

TEST_F(FormMainTest, OpenedBmpIsDecodedThroughTheClipboardAndShownBesideTheWindow) {
    ReadAsDesigned();
    const QImage symbol = SymbolPicture(kSymbolText);
    const std::string path = WriteScratch("code.bmp", EncodePicture(symbol, "BMP"));

    Open(path);

    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("code.bmp - KRV Velmira"));
    EXPECT_EQ(platform.TextOrgString.toStdString(), kSymbolText);
    EXPECT_TRUE(platform.Messages.empty());
    ASSERT_TRUE(platform.ClipboardPicture);
    EXPECT_TRUE(SamePixels(*platform.ClipboardPicture, symbol));

    // Beside the main window (165, 735, 5310 wide): 100 twips to its right, level with its
    // top, and 360 by 600 twips larger than the picture at 15 twips a pixel.
    const FakePlatform::Window& image = platform.Of(WindowId::FormQRImage);
    EXPECT_TRUE(image.Visible);
    EXPECT_EQ(image.Rect.Left, 165 + 5310 + 100);
    EXPECT_EQ(image.Rect.Top, 735);
    EXPECT_EQ(image.Rect.Width, symbol.width() * 15 + 360);
    EXPECT_EQ(image.Rect.Height, symbol.height() * 15 + 600);
    EXPECT_EQ(platform.Stacking.back(), WindowId::FormMain);

    EXPECT_FALSE(QFile::exists(files.ConvertedPicture()));
    EXPECT_FALSE(QFile::exists(files.ShownPicture()));
}

// The dialog's entries only filter its listing: whatever entry is chosen, or a name typed by
// hand, the file opens in any format the program reads, its content deciding.
TEST_F(FormMainTest, OpenTakesEveryPictureFormatWhateverTheName) {
    const QImage symbol = SymbolPicture(kSymbolText);
    struct Case {
        const char* Name;
        const char* Format;
    };
    for (const Case c : {Case{"code.png", "PNG"}, Case{"code.webp", "WEBP"},
                         Case{"code.tif", "TIFF"}, Case{"png-inside.bmp", "PNG"}}) {
        SCOPED_TRACE(c.Name);
        Open(WriteScratch(c.Name, EncodePicture(symbol, c.Format)));
        EXPECT_EQ(platform.Caption(WindowId::FormMain),
                  QString::fromUtf8(c.Name) + QStringLiteral(" - KRV Velmira"));
        EXPECT_EQ(platform.TextOrgString.toStdString(), kSymbolText);
        EXPECT_TRUE(platform.Messages.empty());
        EXPECT_TRUE(SamePixels(qrImage.Picture(), symbol));
    }
}

// A picture of 690 pixels, 69 modules of 10: its window is 10710 x 10950 twips, on a screen
// of 19200 x 12000 (1280 x 800 pixels).
TEST_F(FormMainTest, ImageWindowStaysOnTheScreenAndOffTheMainWindowWhereItCan) {
    const std::string text = "a picture of 690 pixels";
    const QImage large = SymbolPicture(text, 10, 11);
    ASSERT_EQ(large.width(), 690);
    struct Case {
        const char* What;
        TwipsRect Main;
        TwipsRect Image;
    };
    const Case cases[] = {
        {"room on the right at the designed place",
         {165, 735, 5310, 2070},
         {165 + 5310 + 100, 735, 10710, 10950}},
        {"no room on the right: on the left, moved up",
         {13485, 4500, 5310, 2070},
         {13485 - 100 - 10710, 12000 - 10950, 10710, 10950}},
        {"room nowhere beside it: against the right and bottom edges, over the main window",
         {6930, 4770, 5310, 2070},
         {19200 - 10710, 12000 - 10950, 10710, 10950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        platform.MoveWindow(WindowId::FormMain, c.Main.Left, c.Main.Top);
        Import(large);
        ASSERT_EQ(platform.TextOrgString.toStdString(), text);
        EXPECT_EQ(platform.Of(WindowId::FormQRImage).Rect, c.Image);
        // The decoded text is never left behind the picture.
        EXPECT_EQ(platform.Stacking.back(), WindowId::FormMain);
    }
}

TEST_F(FormMainTest, JpegAndGifDecodeAsTheSamePictureTakenFromTheClipboard) {
    ReadAsDesigned();
    const QImage symbol = SymbolPicture(kSymbolText);
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"code.jpg", EncodePicture(symbol, "JPG")},
        {"code.gif", EncodeGif(symbol)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = WriteScratch(c.Name, c.Bytes);
        Open(path);
        const QString opened = platform.TextOrgString;
        ASSERT_TRUE(platform.ClipboardPicture);
        const QImage picture = picture::LoadPicture(QString::fromStdString(path));
        EXPECT_TRUE(SamePixels(*platform.ClipboardPicture, picture));

        platform.ClipboardPicture.reset();
        Import(picture);
        EXPECT_EQ(opened.toStdString(), kSymbolText);
        EXPECT_EQ(platform.TextOrgString, opened);
        EXPECT_TRUE(platform.Messages.empty());
    }
}

TEST_F(FormMainTest, ImportDecodesTheClipboardBitmap) {
    const std::string text = "日本語のテキスト：ＱＲコード読み取り";
    Import(SymbolPicture(text));
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ> - KRV Velmira"));
    EXPECT_EQ(platform.TextOrgString.toStdString(), text);
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
}

TEST_F(FormMainTest, ImportWithoutBitmapWarnsAndClears) {
    const Message noBitmap{QStringLiteral("クリップボードに画像がありません"),
                           QStringLiteral("画像なし"), MessageIcon::Warning};
    for (const QString& clipboardText : {QString(), QStringLiteral("only text")}) {
        SCOPED_TRACE(clipboardText.toStdString());
        DecodeOneSymbol();
        platform.ClipboardPicture.reset();
        platform.ClipboardText = clipboardText;

        form.MnGetData();

        EXPECT_EQ(platform.Caption(WindowId::FormMain),
                  QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ> - KRV Velmira"));
        EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
        EXPECT_EQ(platform.TextOrgString, QString());
        EXPECT_EQ(platform.Messages, std::vector<Message>{noBitmap});
    }
}

// A failed command must neither look like a symbol with empty text nor leave the last
// result standing: the image window goes, the text goes, and one box says what failed.
TEST_F(FormMainTest, FailedCommandClearsTheResultAndSaysWhy) {
    const QString pictureFailed = QStringLiteral("画像を読み込めませんでした");
    const QString analysisFailed = QStringLiteral("QRコードを解析できませんでした");
    const QImage white = WhitePicture();
    const QImage symbol = SymbolPicture(kSymbolText);

    struct Case {
        const char* What;
        std::function<void()> Command;
        QString Text;
    };
    const Case cases[] = {
        {"opening a file that is not a picture",
         [&] { Open(WriteScratch("notes.bmp", "not a picture at all")); }, pictureFailed},
        {"opening a text file named like a picture",
         [&] { Open(WriteScratch("notes.png", "not a picture either")); }, pictureFailed},
        {"opening a PDF that cannot be opened",
         [&] { Open(WriteScratch("broken.pdf", "%PDF-1.4\nnothing of a document follows\n")); },
         pictureFailed},
        {"opening a missing file", [&] { Open(scratch.Path() + "/missing.gif"); },
         QStringLiteral("ファイル「%1/missing.gif」が見つかりません。")
             .arg(QString::fromStdString(scratch.Path()))},
        {"opening, as designed, while the clipboard cannot be set",
         [&] {
             ReadAsDesigned();
             platform.ClipboardSetFails = true;
             Open(WriteScratch("code.bmp", EncodePicture(symbol, "BMP")));
             platform.ClipboardSetFails = false;
             form.MnWholePicture(true);
         },
         pictureFailed},
        {"importing a picture without a dark pixel", [&] { Import(white); }, analysisFailed},
        {"opening a picture without a dark pixel",
         [&] { Open(WriteScratch("white.bmp", EncodePicture(white, "BMP"))); }, analysisFailed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DecodeOneSymbol();
        c.Command();
        EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
        EXPECT_EQ(platform.TextOrgString, QString());
        const Message failure{c.Text, QStringLiteral("エラー"), MessageIcon::Warning};
        EXPECT_EQ(platform.Messages, std::vector<Message>{failure});
    }
}

TEST_F(FormMainTest, ImportThatCannotSaveThePictureSaysSo) {
    // The designed reading reads the BMP file it saves of the picture.
    ReadAsDesigned();
    DecodeOneSymbol();
    // Whatever removed the program's directory, the picture for the decoder cannot be saved.
    ASSERT_TRUE(QDir(files.Directory()).removeRecursively());
    Import(SymbolPicture(kSymbolText));
    EXPECT_EQ(platform.TextOrgString, QString());
    const Message failure{QStringLiteral("画像を読み込めませんでした"), QStringLiteral("エラー"),
                          MessageIcon::Warning};
    EXPECT_EQ(platform.Messages, std::vector<Message>{failure});
}

TEST_F(FormMainTest, TheWholePictureSearchedReadsThePixelsWithNoBitmapSaved) {
    DecodeOneSymbol();
    // No BMP file can be saved: the full profile reads the shown picture's pixels as they are.
    ASSERT_TRUE(QDir(files.Directory()).removeRecursively());
    Import(SymbolPicture(kSymbolText));
    EXPECT_EQ(platform.TextOrgString, QString::fromStdString(kSymbolText));
    EXPECT_TRUE(platform.Messages.empty());
    Open(WriteScratch("code.png", EncodePicture(SymbolPicture(kSymbolText), "PNG")));
    EXPECT_EQ(platform.TextOrgString, QString::fromStdString(kSymbolText));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_FALSE(QFile::exists(files.ShownPicture()));
}

TEST_F(FormMainTest, SizeRejectionShowsOnlyTheDecodersOwnWarning) {
    // With the whole picture searched the symbol reads despite the module below it.
    ReadAsDesigned();
    DecodeOneSymbol();
    // One dark module below the symbol's bottom-left corner: 21 modules across, 22 down.
    QImage taller = SymbolPicture("taller than wide");
    const int quiet = 16;
    const int bottom = taller.height() - quiet;
    for (int y = bottom; y < bottom + 4; ++y) {
        for (int x = quiet; x < quiet + 4; ++x)
            taller.setPixel(x, y, qRgb(0, 0, 0));
    }
    Import(taller);
    EXPECT_EQ(platform.TextOrgString, QString());
    const Message rejection{QStringLiteral("縦横のサイズが異なります"), QStringLiteral("形状異常"),
                            MessageIcon::Warning};
    EXPECT_EQ(platform.Messages, std::vector<Message>{rejection});
}

// Pictures that hold no symbol the reader verifies as designed: with the whole picture
// searched the box of every dark pixel is no symbol to warn of, and the one box is that of a
// picture without a symbol, as for a picture without a dark pixel (a turned symbol reads
// there); read as designed, the designed warning.
TEST_F(FormMainTest, PictureWithoutASymbolWarnsOfItsShapeOnlyWhenReadAsDesigned) {
    const std::string text = "https://example.org/velmira/unread";
    const testing::Symbol s = testing::Encode(text, 3, 'M');
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bmp;
        bool ReadsWhole = false;  // the photo locator reads it
    };
    const Case cases[] = {
        {"text only", TextOnlyPicture()},
        {"turned by 7 degrees", TurnedSymbolPicture(s, 7, 4), true},
        {"blurred", BlurredSymbolPicture(s, 4, 2)},
    };
    const Message noSymbol{QStringLiteral("QRコードを解析できませんでした"),
                           QStringLiteral("エラー"), MessageIcon::Warning};
    const Message shape{QStringLiteral("縦横のサイズが異なります"), QStringLiteral("形状異常"),
                        MessageIcon::Warning};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QImage picture = picture::LoadPicture(c.Bmp);
        form.MnWholePicture(true);
        DecodeOneSymbol();
        Import(picture);
        if (c.ReadsWhole) {
            EXPECT_EQ(platform.TextOrgString.toStdString(), text);
            EXPECT_TRUE(platform.Messages.empty());
        } else {
            EXPECT_EQ(platform.TextOrgString, QString());
            EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
            EXPECT_EQ(platform.Messages, std::vector<Message>{noSymbol});
        }

        ReadAsDesigned();
        DecodeOneSymbol();
        Import(picture);
        EXPECT_EQ(platform.TextOrgString, QString());
        EXPECT_EQ(platform.Messages, std::vector<Message>{shape});
    }
}

TEST_F(FormMainTest, DroppedPngOpensAsAnOpenedFile) {
    const std::string path =
        WriteScratch("dropped.png", EncodePicture(SymbolPicture(kSymbolText), "PNG"));
    form.OpenDroppedFile(QString::fromStdString(path));
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("dropped.png - KRV Velmira"));
    EXPECT_EQ(platform.TextOrgString.toStdString(), kSymbolText);
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
}

TEST_F(FormMainTest, PdfShowsItsFirstPageWithASymbolAndEverySymbolInPageOrder) {
    const QByteArray pdf = testing::WritePdf({
        {{}, 20},
        {{{testing::Encode("second page, right", 3, 'M'), 120, 60, 30},
          {testing::Encode("second page, left", 3, 'M'), 20, 60, 30}},
         10},
        {{{testing::Encode("third page", 3, 'M'), 60, 90, 30}}, 10},
    });
    Open(WriteScratch("invoice.pdf", pdf));
    EXPECT_EQ(platform.Caption(WindowId::FormMain),
              QStringLiteral("invoice.pdf 2/3ページ - KRV Velmira"));
    EXPECT_EQ(platform.TextOrgString,
              QStringLiteral("2ページ: second page, left\r\n\r\n2ページ: second page, right\r\n\r\n"
                             "3ページ: third page"));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
    // The second page at 150 dpi (A4, 1,240 × 1,754 px), its two symbols outlined where they
    // were drawn.
    const QImage shown = qrImage.Picture();
    EXPECT_NEAR(shown.width(), 1240, 2);
    EXPECT_NEAR(shown.height(), 1754, 2);
    const auto pixels = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * 150)); };
    for (const double left : {20.0, 120.0})
        ExpectOutlined(OutlineLines(), QRect(pixels(left), pixels(60), pixels(30), pixels(30)),
                       qrImage.ShownScale(), 2);

    // An SVG dropped on the window reads as well.
    const std::string svg = WriteScratch("symbol.svg", QByteArray::fromStdString(testing::WriteSvg(
                                                           testing::Encode("svg", 2, 'M'), 1)));
    form.OpenDroppedFile(QString::fromStdString(svg));
    EXPECT_EQ(platform.TextOrgString, QStringLiteral("1ページ: svg"));
}

// Text copied elsewhere stays on the clipboard in the full profile, whatever is opened; the
// designed profile puts the opened picture, or the document's page shown, in its place.
TEST_F(FormMainTest, OpenedFileTakesTheClipboardOnlyAsDesigned) {
    const QImage symbol = SymbolPicture(kSymbolText);
    const std::string bmp = WriteScratch("code.bmp", EncodePicture(symbol, "BMP"));
    const std::string pdf = WriteScratch(
        "pages.pdf", testing::WritePdf({{{}, 10},
                                        {{{testing::Encode("on page two", 2, 'M'), 20, 20, 30},
                                          {testing::Encode("also page two", 2, 'M'), 120, 20, 30}},
                                         10}}));
    const QString copied = QStringLiteral("text copied elsewhere");
    struct Case {
        const char* What;
        bool Designed;
        std::function<void()> Command;
        QString Text;
    };
    const Case cases[] = {
        {"a picture opened", false, [&] { Open(bmp); }, QString::fromStdString(kSymbolText)},
        {"a picture dropped", false, [&] { form.OpenDroppedFile(QString::fromStdString(bmp)); },
         QString::fromStdString(kSymbolText)},
        {"a picture named at start", false,
         [&] { form.OpenStartFile(QString::fromStdString(bmp)); },
         QString::fromStdString(kSymbolText)},
        {"a PDF opened", false, [&] { Open(pdf); },
         QStringLiteral("2ページ: on page two\r\n\r\n2ページ: also page two")},
        {"a picture opened as designed", true, [&] { Open(bmp); },
         QString::fromStdString(kSymbolText)},
        {"a PDF opened as designed", true, [&] { Open(pdf); },
         QStringLiteral("on page two\r\n\r\nalso page two")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        form.MnWholePicture(!c.Designed);
        platform.ClipboardPicture.reset();
        platform.ClipboardText = copied;

        c.Command();

        EXPECT_EQ(platform.TextOrgString, c.Text);
        EXPECT_TRUE(platform.Messages.empty());
        ASSERT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
        if (c.Designed) {
            ASSERT_TRUE(platform.ClipboardPicture);
            EXPECT_TRUE(SamePixels(*platform.ClipboardPicture, qrImage.Picture()));
            EXPECT_EQ(platform.ClipboardText, QString());
        } else {
            EXPECT_FALSE(platform.ClipboardPicture);
            EXPECT_EQ(platform.ClipboardText, copied);
        }
    }
}

// However a missing file was named, and in either profile, the error says which file.
TEST_F(FormMainTest, MissingFileIsNamedInItsError) {
    const QString path = QString::fromStdString(scratch.Path() + "/gone/レシート.png");
    const Message missing{
        QStringLiteral("ファイル「") + path + QStringLiteral("」が見つかりません。"),
        QStringLiteral("エラー"), MessageIcon::Warning};
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"opened", [&] { Open(path.toStdString()); }},
        {"dropped", [&] { form.OpenDroppedFile(path); }},
        {"named at start", [&] { form.OpenStartFile(path); }},
    };
    for (const bool designed : {false, true}) {
        form.MnWholePicture(!designed);
        for (const auto& [what, command] : commands) {
            SCOPED_TRACE(std::string(what) + (designed ? ", as designed" : ""));
            DecodeOneSymbol();
            command();
            EXPECT_EQ(platform.Messages, std::vector<Message>{missing});
            EXPECT_EQ(platform.TextOrgString, QString());
            EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
            EXPECT_EQ(platform.Caption(WindowId::FormMain),
                      QStringLiteral("レシート.png - KRV Velmira"));
        }
    }
}

// A document is read away from the windows, for a minute at most. A cancelled read shows
// nothing and says nothing; one past its time says so, naming the file; while it runs, the
// commands that read are refused, and the end of the program leaves nothing to show.
TEST_F(FormMainTest, DocumentIsReadAwayFromTheWindowsAndCanBeStopped) {
    const std::string pdf =
        WriteScratch("invoice.pdf",
                     testing::WritePdf({{{{testing::Encode("invoice", 2, 'M'), 20, 20, 30}}, 10}}));
    const QString path = QString::fromStdString(pdf);
    Open(pdf);
    ASSERT_EQ(platform.WorksRun.size(), 1u);
    EXPECT_EQ(platform.WorksRun[0].Text, QStringLiteral("「invoice.pdf」を読み取り中…"));
    EXPECT_EQ(platform.WorksRun[0].Limit, std::chrono::seconds(60));
    EXPECT_EQ(platform.TextOrgString, QStringLiteral("1ページ: invoice"));

    struct Case {
        const char* What;
        WorkEnd End;
        std::vector<Message> Messages;
    };
    const Case cases[] = {
        {"cancelled", WorkEnd::Cancelled, {}},
        {"past its time",
         WorkEnd::TimedOut,
         {{QStringLiteral("「") + path +
               QStringLiteral("」の読み取りが60秒を過ぎても終わらないため、中止しました。"),
           QStringLiteral("エラー"), MessageIcon::Warning}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DecodeOneSymbol();
        platform.WorkEndsAs = c.End;
        Open(pdf);
        EXPECT_EQ(platform.Messages, c.Messages);
        EXPECT_EQ(platform.TextOrgString, QString());
        EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
    }

    platform.WorkEndsAs = WorkEnd::Finished;
    DecodeOneSymbol();
    platform.DuringWork = [&] {
        Import(SymbolPicture("pasted while the document is read"));
        platform.DialogAnswers.push_back(QString::fromStdString(pdf));
        form.MnOpen();
        form.MnReadScreen();
    };
    Open(pdf);
    EXPECT_EQ(platform.WorksRun.size(), 4u);
    EXPECT_EQ(platform.DialogAnswers.size(), 1u);  // the dialog never asked
    EXPECT_EQ(platform.Captures, 0);
    EXPECT_EQ(platform.TextOrgString, QStringLiteral("1ページ: invoice"));
    EXPECT_EQ(platform.Caption(WindowId::FormMain),
              QStringLiteral("invoice.pdf 1/1ページ - KRV Velmira"));
    platform.DialogAnswers.clear();

    platform.DuringWork = [&] { form.Form_Unload(); };
    Open(pdf);
    EXPECT_TRUE(platform.Ended);
    EXPECT_FALSE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_EQ(platform.TextOrgString, QString());
    EXPECT_TRUE(platform.Messages.empty());
}

TEST_F(FormMainTest, VersionInformationNamesProgramVersionMakerAndContact) {
    form.MnVersion();
    ASSERT_EQ(platform.Messages.size(), 1u);
    const Message& box = platform.Messages[0];
    EXPECT_EQ(box.Title, QStringLiteral("バージョン情報"));
    EXPECT_EQ(box.Icon, MessageIcon::Information);
    for (const char* part : {"Velmira", "9.8.7", "オルバネル", "maker@example.org"}) {
        EXPECT_TRUE(box.Text.contains(QString::fromUtf8(part)))
            << part << " in " << box.Text.toStdString();
    }
}

TEST_F(FormMainTest, FileNamedAtStartOpensAsAnOpenedFile) {
    const std::string path =
        WriteScratch("started.png", EncodePicture(SymbolPicture(kSymbolText), "PNG"));
    form.OpenStartFile(QString::fromStdString(path));
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("started.png - KRV Velmira"));
    EXPECT_EQ(platform.TextOrgString.toStdString(), kSymbolText);
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_TRUE(platform.Messages.empty());
}

// The 読み取り menu starts on its defaults; what the user chooses is there at the next start,
// and a value the program does not know reads as the default.
TEST(ReadingSettingsTest, MenuStateIsKeptBetweenRuns) {
    QTemporaryDir store;
    ASSERT_TRUE(store.isValid());
    const QString file = store.filePath(QStringLiteral("velmira.ini"));
    FakePlatform platform;
    TemporaryFiles files;
    decoder::ModuleAnalyzeImage decoder{platform};
    const auto run = [&](const std::function<void(FormMain&)>& use) {
        QSettings settings(file, QSettings::IniFormat);
        FormQRImage image{platform};
        FormMain form{platform, image, decoder, files, ProgramFacts{}, &settings};
        form.Form_Load();
        const ReadingSettings loaded = form.Reading();
        use(form);
        return loaded;
    };

    EXPECT_EQ(run([](FormMain& form) {
                  form.MnWholePicture(false);
                  form.MnCorrect(true);
                  form.MnCharacterSet(CharacterSet::Utf8);
              }),
              (ReadingSettings{true, false, CharacterSet::Auto}));
    EXPECT_EQ(run([](FormMain& form) { form.MnCharacterSet(CharacterSet::ShiftJis); }),
              (ReadingSettings{false, true, CharacterSet::Utf8}));
    EXPECT_EQ(run([](FormMain&) {}), (ReadingSettings{false, true, CharacterSet::ShiftJis}));
    // Each way of reading keeps its own correction: on by default where the whole picture is
    // searched, and turned off there it leaves the designed reading's as it was.
    EXPECT_EQ(run([](FormMain& form) {
                  form.MnWholePicture(true);
                  EXPECT_TRUE(CorrectionOn(form.Reading()));
                  form.MnCorrect(false);
              }),
              (ReadingSettings{false, true, CharacterSet::ShiftJis, true}));
    EXPECT_EQ(run([](FormMain&) {}), (ReadingSettings{true, true, CharacterSet::ShiftJis, false}));

    {
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("reading/character-set"), QStringLiteral("EBCDIC"));
    }
    EXPECT_EQ(run([](FormMain&) {}).Bytes, CharacterSet::Auto);
}

TEST(ReadingSettingsTest, MapToTheDecodersReadOptions) {
    using decoder::ByteEncoding;
    using Locate = decoder::ReadOptions::Locate;
    struct Case {
        ReadingSettings Reading;
        Locate Locator;
        bool Correct;
        ByteEncoding Bytes;
        bool FollowEci;
    };
    // The whole picture searched corrects unless its own setting is off; the designed
    // reading, only when its own is on.
    const Case cases[] = {
        {{true, false, CharacterSet::Auto}, Locate::Auto, true, ByteEncoding::Auto, true},
        {{true, true, CharacterSet::Auto, false}, Locate::Auto, false, ByteEncoding::Auto, true},
        {{false, false, CharacterSet::Auto, true}, Locate::Exact, false, ByteEncoding::Auto, false},
        {{false, false, CharacterSet::ShiftJis},
         Locate::Exact,
         false,
         ByteEncoding::ShiftJis,
         false},
        {{false, true, CharacterSet::Utf8}, Locate::Exact, true, ByteEncoding::Utf8, false},
        {{true, true, CharacterSet::ShiftJis, true},
         Locate::Auto,
         true,
         ByteEncoding::ShiftJis,
         true},
    };
    for (const Case& c : cases) {
        const decoder::ReadOptions options = ReadOptionsFor(c.Reading);
        EXPECT_EQ(options.Locator, c.Locator);
        EXPECT_EQ(options.Correct, c.Correct);
        EXPECT_EQ(options.Text.Bytes, c.Bytes);
        EXPECT_EQ(options.Text.FollowEci, c.FollowEci);
    }
}

// A page, a screenshot with text round its symbol: the whole picture searched, every symbol
// reads; read as designed, the box of every dark pixel is no symbol.
TEST_F(FormMainTest, WholePictureReadsPagesThatTheDesignedReadingCannot) {
    const QStringList designedFailures = {QStringLiteral("形状異常"), QStringLiteral("サイズ異常"),
                                          QStringLiteral("エラー")};
    for (const SymbolPage& page : {ThreeSymbolPage(), ZoomedScreenshot()}) {
        SCOPED_TRACE(page.Texts.front());
        form.MnWholePicture(true);
        Import(page.Picture);
        EXPECT_EQ(platform.TextOrgString, Joined(page.Texts));
        EXPECT_TRUE(platform.Messages.empty());

        ReadAsDesigned();
        Import(page.Picture);
        EXPECT_EQ(platform.TextOrgString, QString());
        ASSERT_EQ(platform.Messages.size(), 1u);
        EXPECT_TRUE(designedFailures.contains(platform.Messages[0].Title))
            << platform.Messages[0].Title.toStdString();
        platform.Messages.clear();
    }
}

TEST_F(FormMainTest, SeveralSymbolsShowEachTextAndAreOutlinedOnThePicture) {
    const SymbolPage page = ThreeSymbolPage();
    platform.Lines.clear();
    Import(page.Picture);
    ASSERT_EQ(page.Texts.size(), 3u);
    EXPECT_EQ(platform.TextOrgString,
              QString::fromStdString(page.Texts[0] + "\r\n\r\n" + page.Texts[1] + "\r\n\r\n" +
                                     page.Texts[2]));
    const std::vector<Line> red = OutlineLines();
    for (const QRect& box : page.Symbols)
        ExpectOutlined(red, box, 1.0, 1.5);
    // Each outline numbered in reading order, on a label of the outline's colour.
    EXPECT_EQ(red.size(), 12u);
    QStringList numbers;
    for (const FakePlatform::Label& label : platform.Labels) {
        EXPECT_EQ(label.Colour, kOutlineColour);
        numbers << label.Text;
    }
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3"}));
    // Drawn on the shown picture only: the picture kept for the decoder is the page.
    EXPECT_TRUE(SamePixels(qrImage.Picture(), page.Picture));

    // Read as designed, nothing is outlined.
    ReadAsDesigned();
    platform.Lines.clear();
    Import(SymbolPicture(kSymbolText));
    EXPECT_EQ(platform.TextOrgString.toStdString(), kSymbolText);
    EXPECT_TRUE(OutlineLines().empty());
}

// The parts of "Hello, world" as zint writes them (Structured Append, 3 symbols), laid side
// by side in the reading order 3, 1, 2; the designed reading stops at their header.
TEST_F(FormMainTest, StructuredAppendPartsShowTheirSequenceBesideTheirText) {
    const QTemporaryDir dir;
    const char* texts[] = {"Hello", ", ", "world"};
    const int parity = testing::MessageParity("Hello, world");
    std::vector<QImage> parts;
    for (int k = 0; k < 3; ++k) {
        const std::string path = dir.filePath(QString("part%1.png").arg(k + 1)).toStdString();
        ASSERT_TRUE(testing::WriteStructuredAppendPng(path, k + 1, 3, parity, texts[k]));
        parts.emplace_back(QString::fromStdString(path));
    }
    QImage page(parts[0].width() * 3 + 160, parts[0].height() + 80, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (const int k : {2, 0, 1}) {
        const int place = k == 2 ? 0 : k + 1;
        painter.drawImage(40 + place * (parts[0].width() + 40), 40, parts[k]);
    }
    painter.end();

    Import(page);
    EXPECT_EQ(platform.TextOrgString,
              QStringLiteral("3/3: world\r\n\r\n1/3: Hello\r\n\r\n2/3: , "));

    ReadAsDesigned();
    Import(parts[0]);
    EXPECT_FALSE(platform.TextOrgString.contains(QStringLiteral("1/3")));
}

// A version 4-H symbol (libqrencode's) whose right two modules lie past the picture's edge,
// through its top-right finder pattern: read through correction, its text after the note
// that says so; the same symbol whole shows its text alone.
TEST_F(FormMainTest, ASymbolThePicturesEdgeCutsShowsItsTextAfterANote) {
    const std::string text = "https://example.org/cut/4H";
    const Symbol symbol = *EncodeString(text, 4, 'H');
    struct Case {
        const char* What;
        int CutModules;
        QString Shown;
    };
    const Case cases[] = {
        {"whole", 0, QString::fromStdString(text)},
        {"cut by the edge", 2,
         QStringLiteral("画像の端で切れています: ") + QString::fromStdString(text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Placement at = Framed(4, 4);
        // The quiet zone on the left; on the right too unless the edge cuts the symbol.
        at.CanvasWidth = (4 + symbol.Width - c.CutModules + (c.CutModules ? 0 : 4)) * 4;
        at.CanvasHeight = (8 + symbol.Width) * 4;
        const std::vector<std::uint8_t> bmp = DrawSymbol(symbol, at);
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(bmp.data(), static_cast<int>(bmp.size()), "BMP"));
        platform.Messages.clear();
        Import(picture);
        EXPECT_EQ(platform.TextOrgString, c.Shown);
        EXPECT_TRUE(platform.Messages.empty());
    }
}

// A symbol with 8-bit bytes and no ECI header: valid UTF-8 reads as UTF-8 when the
// character set is left to the program, and as what the same bytes say in Shift-JIS when the
// user chooses that.
TEST_F(FormMainTest, CharacterSetDecidesHowByteDataReads) {
    const std::string utf8 = "こんにちは、世界";
    const QImage symbol = Utf8SymbolPicture(utf8);
    struct Case {
        CharacterSet Set;
        std::string Text;
    };
    const Case cases[] = {
        {CharacterSet::Auto, utf8},
        {CharacterSet::Utf8, utf8},
        {CharacterSet::ShiftJis, ShiftJisToUtf8(utf8)},
    };
    for (const bool whole : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << "whole picture " << whole << ", set " << static_cast<int>(c.Set));
            form.MnWholePicture(whole);
            form.MnCharacterSet(c.Set);
            Import(symbol);
            EXPECT_EQ(platform.TextOrgString.toStdString(), c.Text);
            EXPECT_TRUE(platform.Messages.empty());
        }
    }
    EXPECT_NE(ShiftJisToUtf8(utf8), utf8);
}

// A read whose codewords disagree with the symbol's error correction keeps its text and is
// warned of, unless correction mended it; the hint to turn correction on comes only where it
// would help.
TEST_F(FormMainTest, ReadThatIsNotIntactIsWarnedOf) {
    const std::string text = "damaged symbol text";
    const QImage correctable = DamagedSymbolPicture(text, CorrectableDamage());
    const QImage beyond = DamagedSymbolPicture(text, UncorrectableDamage());
    const QString withHint = kDamagedText + u'\n' + kCorrectionHint;
    struct Case {
        const char* What;
        const QImage* Picture;
        bool Whole;
        bool Correct;
        std::optional<QString> Warning;  // none: no box
        bool TextAsEncoded;
    };
    const Case cases[] = {
        {"correctable, correction off", &correctable, true, false, withHint, false},
        {"correctable, correction off, read as designed", &correctable, false, false, withHint,
         false},
        {"correctable, correction on", &correctable, true, true, std::nullopt, true},
        {"correctable, correction on, read as designed", &correctable, false, true, std::nullopt,
         true},
        {"beyond correction, correction off", &beyond, true, false, kDamagedText, false},
        {"beyond correction, correction on", &beyond, true, true, kDamagedText, false},
        {"beyond correction, correction on, read as designed", &beyond, false, true, kDamagedText,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        DecodeOneSymbol();
        form.MnWholePicture(c.Whole);
        form.MnCorrect(c.Correct);
        Import(*c.Picture);
        if (c.TextAsEncoded) {
            EXPECT_EQ(platform.TextOrgString.toStdString(), text);
        } else {
            // What the damaged codewords say, shown rather than hidden.
            EXPECT_FALSE(platform.TextOrgString.isEmpty());
        }
        std::vector<Message> expected;
        if (c.Warning) expected.push_back({*c.Warning, kDamagedTitle, MessageIcon::Warning});
        EXPECT_EQ(platform.Messages, expected);
    }
    // An intact symbol is never warned of.
    form.MnCorrect(false);
    platform.Messages.clear();
    Import(DamagedSymbolPicture(text, {}));
    EXPECT_EQ(platform.TextOrgString.toStdString(), text);
    EXPECT_TRUE(platform.Messages.empty());
}

// A symbol of 930 pixels on a screen of 800: the window fits the screen and the picture
// shows scaled, while the decoder reads the whole picture and the outline follows the scale.
TEST_F(FormMainTest, PictureLargerThanTheScreenShowsScaledOnTheScreen) {
    const std::string text = "a picture larger than the screen";
    const QImage large = SymbolPicture(text, 10, 17);
    ASSERT_EQ(large.height(), 930);
    platform.Lines.clear();
    Import(large);
    EXPECT_EQ(platform.TextOrgString.toStdString(), text);
    const TwipsRect window = platform.Of(WindowId::FormQRImage).Rect;
    EXPECT_GE(window.Left, platform.Screen.Left);
    EXPECT_GE(window.Top, platform.Screen.Top);
    EXPECT_LE(window.Left + window.Width, platform.Screen.Left + platform.Screen.Width);
    EXPECT_LE(window.Top + window.Height, platform.Screen.Top + platform.Screen.Height);
    const TwipsSize shown = platform.PictureBoxSize(PictureBoxId::FormQRImagePicture1);
    EXPECT_EQ(shown, (TwipsSize{760 * 15, 760 * 15}));
    EXPECT_EQ(window.Width, shown.Width + 360);
    EXPECT_EQ(window.Height, shown.Height + 600);
    EXPECT_TRUE(SamePixels(qrImage.Picture(), large));
    // The symbol's modules lie inside its quiet zone of 4 modules of 10 pixels.
    ExpectOutlined(OutlineLines(), QRect(40, 40, 850, 850), 760.0 / 930, 1.5);
}

TEST_F(FormMainTest, ScreenIsReadWithTheWindowsHiddenAndShowsThePartWithTheSymbols) {
    DecodeOneSymbol();
    // A desktop of 1280 x 800 with the page of three symbols on it, 200 and 50 pixels in.
    const SymbolPage page = ThreeSymbolPage();
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(qRgb(90, 110, 140));
    {
        QPainter painter(&screen);
        painter.drawImage(200, 50, page.Picture);
    }
    platform.ScreenPicture = screen;
    ReadAsDesigned();  // the screen is searched whole whatever the window reads with
    platform.Lines.clear();

    form.MnReadScreen();

    EXPECT_EQ(platform.Captures, 1);
    EXPECT_FALSE(platform.CaptureSawWindows);
    EXPECT_TRUE(platform.Of(WindowId::FormMain).Visible);
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_EQ(platform.TextOrgString, Joined(page.Texts));
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("<画面> - KRV Velmira"));
    // The part of the screen that holds the symbols, no more than the page they are on.
    const QImage shown = qrImage.Picture();
    EXPECT_LE(shown.width(), page.Picture.width());
    EXPECT_LE(shown.height(), page.Picture.height());
    // Each symbol outlined where it lies in that part: the first outline starts at the first
    // symbol's top-left corner, which tells where the part lies on the screen.
    const std::vector<Line> red = OutlineLines();
    ASSERT_FALSE(red.empty());
    const QPoint first = page.Symbols[0].topLeft() + QPoint(200, 50);
    const QPoint origin = first - QPoint(static_cast<int>(std::lround(red[0].X1 / 15)),
                                         static_cast<int>(std::lround(red[0].Y1 / 15)));
    EXPECT_TRUE(SamePixels(shown, screen.copy(QRect(origin, shown.size()))))
        << "the shown part is not the screen at " << origin.x() << ", " << origin.y();
    for (const QRect& box : page.Symbols)
        ExpectOutlined(red, box.translated(QPoint(200, 50) - origin), 1.0, 1.5);
    // The clipboard is the user's: the screen does not go there.
    ASSERT_TRUE(platform.ClipboardPicture);
    EXPECT_FALSE(SamePixels(*platform.ClipboardPicture, shown));
}

// Only the symbol inside the part the user drags round is read, the windows hidden while
// the screen is taken; a cancelled choice brings the windows back and leaves the last read.
TEST_F(FormMainTest, ScreenPartReadsOnlyTheSymbolsInsideIt) {
    const SymbolPage page = ThreeSymbolPage();
    ASSERT_EQ(page.Symbols.size(), 3u);
    QImage screen(1280, 800, QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.drawImage(200, 50, page.Picture);
    }
    platform.ScreenPicture = screen;
    for (std::size_t k = 0; k < page.Symbols.size(); ++k) {
        SCOPED_TRACE(k);
        // The symbol with a quarter of its side round it, short of its neighbours.
        const QRect box = page.Symbols[k].translated(200, 50);
        const int margin = box.width() / 4;
        platform.ScreenPart = box.adjusted(-margin, -margin, margin, margin);
        form.MnReadScreenPart();
        EXPECT_FALSE(platform.CaptureSawWindows);
        EXPECT_TRUE(platform.Messages.empty());
        EXPECT_EQ(platform.TextOrgString.toStdString(), page.Texts[k]);
        ASSERT_EQ(platform.ReadRows.size(), 1u);
        EXPECT_EQ(platform.ReadRows[0].Text.toStdString(), page.Texts[k]);
        EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("<画面> - KRV Velmira"));
    }
    const int captures = platform.Captures;
    platform.ScreenPart.reset();
    form.MnReadScreenPart();
    EXPECT_EQ(platform.Captures, captures + 1);
    EXPECT_TRUE(platform.Messages.empty());
    EXPECT_TRUE(platform.Of(WindowId::FormMain).Visible);
    EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
    EXPECT_EQ(platform.TextOrgString.toStdString(), page.Texts.back());
    // A part without a symbol says so, as the whole screen does.
    platform.ScreenPart = QRect(0, 0, 150, 40);
    form.MnReadScreenPart();
    EXPECT_EQ(platform.Messages.size(), 1u);
}

TEST_F(FormMainTest, ScreenWithoutSymbolOrRefusedLeavesEverythingAsItWas) {
    QImage empty(1280, 800, QImage::Format_RGB32);
    empty.fill(Qt::white);
    struct Case {
        const char* What;
        std::optional<QImage> Screen;
        Message Box;
    };
    const Case cases[] = {
        {"no symbol on the screen",
         empty,
         {kNoSymbolOnScreen, QStringLiteral("ＱＲコードなし"), MessageIcon::Warning}},
        {"text and boxes but no symbol",
         ZoomedScreenshot().Picture.copy(0, 0, 640, 100),
         {kNoSymbolOnScreen, QStringLiteral("ＱＲコードなし"), MessageIcon::Warning}},
        {"the capture refused",
         std::nullopt,
         {platform.CaptureFailure, QStringLiteral("画面を取り込めません"), MessageIcon::Warning}},
    };
    for (const bool imageShown : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.What << (imageShown ? "" : ", no picture yet"));
            FakePlatform fresh;
            FormQRImage image{fresh};
            FormMain screenForm{fresh, image, decoder, files,
                                ProgramFacts{"Velmira", "1", "オルバネル", ""}};
            screenForm.Form_Load();
            if (imageShown) {
                fresh.ClipboardPicture = SymbolPicture("earlier result");
                screenForm.MnGetData();
            }
            const QString text = fresh.TextOrgString;
            const QString caption = fresh.Caption(WindowId::FormMain);
            const QImage picture = image.Picture();
            fresh.Messages.clear();
            fresh.ScreenPicture = c.Screen;

            screenForm.MnReadScreen();

            EXPECT_EQ(fresh.Captures, 1);
            EXPECT_FALSE(fresh.CaptureSawWindows);
            EXPECT_EQ(fresh.Messages, std::vector<Message>{c.Box});
            EXPECT_EQ(fresh.TextOrgString, text);
            EXPECT_EQ(fresh.Caption(WindowId::FormMain), caption);
            EXPECT_TRUE(fresh.Of(WindowId::FormMain).Visible);
            EXPECT_EQ(fresh.Of(WindowId::FormQRImage).Visible, imageShown);
            EXPECT_TRUE(SamePixels(image.Picture(), picture));
        }
    }
}

TEST(ProgramFactsTest, ComeFromTheBuild) {
    const ProgramFacts facts = VelmiraFacts();
    EXPECT_EQ(facts.Name, QStringLiteral("Velmira"));
    EXPECT_EQ(facts.Version, QStringLiteral(VELMIRA_EXPECTED_VERSION));
    EXPECT_EQ(facts.Maker, QStringLiteral("オルバネル"));
    EXPECT_EQ(facts.Contact, QStringLiteral(VELMIRA_EXPECTED_CONTACT));
}

// The end removes what failed commands left in the program's directory, and nothing of the
// user's: files of the same names in the current directory stay as they are.
TEST_F(FormMainTest, EndRemovesLeftoversButNeverTheUsersFiles) {
    ReadAsDesigned();  // where an opened file goes by way of "temp_Velmira1.bmp"
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(scratch.Path())));
    WriteFile("temp_Velmira.bmp", "the user's own");
    WriteFile("temp_Velmira1.bmp", "the user's own too");

    for (const bool unload : {false, true}) {
        SCOPED_TRACE(unload ? "closing the window" : "MnEnd");
        platform.Ended = false;
        DecodeOneSymbol();
        Import(WhitePicture());  // left behind by the failed analysis
        platform.ClipboardSetFails = true;
        Open(WriteScratch("code.bmp", EncodePicture(SymbolPicture(kSymbolText), "BMP")));
        platform.ClipboardSetFails = false;
        ASSERT_TRUE(QFile::exists(files.ShownPicture()));
        ASSERT_TRUE(QFile::exists(files.ConvertedPicture()));

        unload ? form.Form_Unload() : form.MnEnd();

        EXPECT_TRUE(platform.Ended);
        EXPECT_FALSE(QFile::exists(files.ShownPicture()));
        EXPECT_FALSE(QFile::exists(files.ConvertedPicture()));
    }
    QFile own("temp_Velmira.bmp");
    EXPECT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("the user's own"));
    QFile ownToo("temp_Velmira1.bmp");
    EXPECT_TRUE(ownToo.open(QIODevice::ReadOnly));
    EXPECT_EQ(ownToo.readAll(), QByteArray("the user's own too"));
    QDir::setCurrent(previous);
}

// The kind a row shows is the content classifier's, whatever it says of the text.
QString KindLabel(const std::string& text) {
    return QString::fromUtf8(ContentKindLabel(KindOf(text)));
}

// The list of reads: one row a symbol in reading order, numbered as the outlines, under the
// text box in a window grown to hold it; the texts copy one or all at a time.
TEST_F(FormMainTest, ReadsListHasOneRowASymbolAndCopiesTheirTexts) {
    const TwipsRect before = platform.Of(WindowId::FormMain).Rect;
    EXPECT_FALSE(platform.ReadList.has_value());
    const SymbolPage page = ThreeSymbolPage();
    Import(page.Picture);
    ASSERT_EQ(page.Texts.size(), 3u);
    std::vector<ReadRow> expected;
    for (std::size_t k = 0; k < page.Texts.size(); ++k) {
        expected.push_back({static_cast<int>(k) + 1, 0, QStringLiteral("正常"),
                            KindLabel(page.Texts[k]), QString::fromStdString(page.Texts[k])});
    }
    EXPECT_EQ(platform.ReadRows, expected);
    EXPECT_TRUE(platform.Messages.empty());

    // Under the text box, as wide, and the window taller by what the list takes.
    ASSERT_TRUE(platform.ReadList.has_value());
    const TwipsRect list = *platform.ReadList;
    EXPECT_EQ(list.Left, design::kTextOrgString.Left);
    EXPECT_EQ(list.Width, platform.TextBox.Width);
    EXPECT_GT(list.Top, design::kTextOrgString.Top + platform.TextBox.Height);
    const TwipsRect after = platform.Of(WindowId::FormMain).Rect;
    EXPECT_EQ(after.Width, before.Width);
    EXPECT_GE(after.Height, before.Height + list.Height);

    // Nothing selected, nothing copied; then the second row's text.
    platform.ClipboardText = QStringLiteral("the user's own");
    form.MnCopyRead();
    EXPECT_EQ(platform.ClipboardText, QStringLiteral("the user's own"));
    form.ReadSelected(1);
    form.MnCopyRead();
    EXPECT_EQ(platform.ClipboardText, QString::fromStdString(page.Texts[1]));
    EXPECT_FALSE(platform.ClipboardPicture.has_value());
    form.MnCopyAllReads();
    EXPECT_EQ(platform.ClipboardText,
              QString::fromStdString(page.Texts[0] + "\n" + page.Texts[1] + "\n" + page.Texts[2]));
    // A row past the list selects nothing.
    form.ReadSelected(3);
    form.ReadSelected(7);
    form.MnCopyRead();
    EXPECT_EQ(platform.ClipboardText, QString::fromStdString(page.Texts[1]));

    // A clipboard that cannot be opened is said so, not a crash.
    platform.ClipboardSetFails = true;
    form.MnCopyAllReads();
    EXPECT_EQ(platform.Messages.size(), 1u);
    platform.ClipboardSetFails = false;

    // Another picture replaces the rows and the list stays where it was, the window too.
    platform.Messages.clear();
    Import(SymbolPicture(kSymbolText));
    ASSERT_EQ(platform.ReadRows.size(), 1u);
    EXPECT_EQ(platform.ReadRows[0].Text.toStdString(), kSymbolText);
    EXPECT_EQ(platform.Of(WindowId::FormMain).Rect.Height, after.Height);
    // The selection went with the rows.
    platform.ClipboardText.clear();
    form.MnCopyRead();
    EXPECT_TRUE(platform.ClipboardText.isEmpty());
}

// A login's secret stays out of the row: a Wi-Fi password and a one-time password's key are
// not shown, and the row's text copied still comes whole.
TEST_F(FormMainTest, ReadsListKeepsALoginsSecretOutOfItsRow) {
    const struct {
        std::string Text;
        std::string Secret;
        std::string Shown;  // what the row must name
    } cases[] = {
        {"WIFI:T:WPA;S:velmira-net;P:hunter2-secret;;", "hunter2-secret", "velmira-net"},
        {"otpauth://totp/Example:alice@example.org?secret=JBSWY3DPEHPK3PXP&issuer=Example",
         "JBSWY3DPEHPK3PXP", "alice@example.org"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        Import(SymbolPicture(c.Text));
        ASSERT_EQ(platform.ReadRows.size(), 1u);
        const std::string row = platform.ReadRows[0].Text.toStdString();
        EXPECT_EQ(row.find(c.Secret), std::string::npos) << row;
        EXPECT_NE(row.find(c.Shown), std::string::npos) << row;
        form.ReadSelected(0);
        form.MnCopyRead();
        EXPECT_EQ(platform.ClipboardText.toStdString(), c.Text);
    }
}

// Bytes that are no text show as hex, named バイナリ; byte data read as Shift-JIS names its
// encoding, where the text holds more than ASCII.
TEST_F(FormMainTest, ReadsListShowsBinaryAsHexAndNamesAnEncodingOtherThanUtf8) {
    Import(Utf8SymbolPicture(std::string("\x01\x02\x81\xff\x7f", 5)));
    ASSERT_EQ(platform.ReadRows.size(), 1u);
    EXPECT_EQ(platform.ReadRows[0].Kind, QStringLiteral("バイナリ"));
    EXPECT_EQ(platform.ReadRows[0].Text, QStringLiteral("01 02 81 FF 7F"));
    // 「テスト」 in Shift-JIS, as libqrencode's byte mode stores it.
    Import(Utf8SymbolPicture("\x83\x65\x83\x58\x83\x67"));
    ASSERT_EQ(platform.ReadRows.size(), 1u);
    EXPECT_EQ(platform.ReadRows[0].Kind, QStringLiteral("テキスト (shift-jis)"));
    EXPECT_EQ(platform.ReadRows[0].Text, QStringLiteral("テスト"));
    Import(Utf8SymbolPicture("plain ascii"));
    ASSERT_EQ(platform.ReadRows.size(), 1u);
    EXPECT_EQ(platform.ReadRows[0].Kind, QStringLiteral("テキスト"));
}

// A row shows its text on one line; copied, the text comes whole.
TEST_F(FormMainTest, ReadsListShowsATextOnOneLineAndCopiesItWhole) {
    const std::string text = "first line\r\nsecond line\nthird";
    Import(SymbolPicture(text));
    ASSERT_EQ(platform.TextOrgString.toStdString(), text);
    ASSERT_EQ(platform.ReadRows.size(), 1u);
    EXPECT_EQ(platform.ReadRows[0].Text, QStringLiteral("first line second line third"));
    form.ReadSelected(0);
    form.MnCopyRead();
    EXPECT_EQ(platform.ClipboardText.toStdString(), text);
    form.MnCopyAllReads();
    EXPECT_EQ(platform.ClipboardText, QStringLiteral("first line second line third"));
}

// Each read's state: intact, corrected with the number of codewords mended (three modules of
// three codewords flipped), or not verified.
TEST_F(FormMainTest, ReadsListTellsEachReadsState) {
    const std::string text = "damaged symbol text";
    struct Case {
        const char* What;
        QImage Picture;
        bool Correct;
        QString State;
    };
    const Case cases[] = {
        {"intact", DamagedSymbolPicture(text, {}), false, QStringLiteral("正常")},
        {"intact, correction on", DamagedSymbolPicture(text, {}), true, QStringLiteral("正常")},
        {"correctable, correction on", DamagedSymbolPicture(text, CorrectableDamage()), true,
         QStringLiteral("訂正済み (3)")},
        {"correctable, correction off", DamagedSymbolPicture(text, CorrectableDamage()), false,
         QStringLiteral("注意")},
        {"beyond correction, correction on", DamagedSymbolPicture(text, UncorrectableDamage()),
         true, QStringLiteral("注意")},
        {"beyond correction, correction off", DamagedSymbolPicture(text, UncorrectableDamage()),
         false, QStringLiteral("注意")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        form.MnCorrect(c.Correct);
        Import(c.Picture);
        ASSERT_EQ(platform.ReadRows.size(), 1u);
        EXPECT_EQ(platform.ReadRows[0].Number, 1);
        EXPECT_EQ(platform.ReadRows[0].State, c.State);
        EXPECT_FALSE(platform.ReadRows[0].Text.isEmpty());
    }
}

// A document's rows name their pages.
TEST_F(FormMainTest, ReadsListNamesTheDocumentPageOfEachRead) {
    const QByteArray pdf = testing::WritePdf({
        {{}, 20},
        {{{testing::Encode("second page, right", 3, 'M'), 120, 60, 30},
          {testing::Encode("second page, left", 3, 'M'), 20, 60, 30}},
         10},
        {{{testing::Encode("third page", 3, 'M'), 60, 90, 30}}, 10},
    });
    Open(WriteScratch("pages.pdf", pdf));
    std::vector<std::pair<int, QString>> rows;
    for (const ReadRow& row : platform.ReadRows)
        rows.emplace_back(row.Page, row.Text);
    const std::vector<std::pair<int, QString>> expected = {
        {2, QStringLiteral("second page, left")},
        {2, QStringLiteral("second page, right")},
        {3, QStringLiteral("third page")},
    };
    EXPECT_EQ(rows, expected);
}

// A document's pages that hold symbols are stepped through, one after the other, the title
// naming the page and the picture window showing it with its own outlines, numbered on from
// the pages before; selecting a row of another page turns to it. Read as designed, a
// document keeps its designed title and shows no page buttons.
TEST_F(FormMainTest, DocumentPagesThatHoldSymbolsAreSteppedThrough) {
    const QByteArray pdf = testing::WritePdf({
        {{}, 20},
        {{{testing::Encode("page two", 3, 'M'), 20, 60, 30}}, 10},
        {{{testing::Encode("page three, right", 3, 'M'), 120, 150, 30},
          {testing::Encode("page three, left", 3, 'M'), 20, 150, 30}},
         10},
        {{}, 10},
        {{{testing::Encode("page five", 3, 'M'), 90, 20, 30}}, 10},
    });
    const std::string path = WriteScratch("steps.pdf", pdf);
    Open(path);
    const auto pixels = [](double mm) { return static_cast<int>(std::lround(mm / 25.4 * 150)); };
    using Buttons = FakePlatform::PageButtonState;
    struct Shown {
        QString Caption;
        Buttons PageButtons;
        std::vector<QPoint> SymbolsMm;  // the top left of each symbol outlined
        QStringList Numbers;
    };
    const auto expect = [&](const Shown& shown, const char* step) {
        SCOPED_TRACE(step);
        EXPECT_EQ(platform.Caption(WindowId::FormMain), shown.Caption + " - KRV Velmira");
        EXPECT_EQ(platform.PageButtons, shown.PageButtons);
        EXPECT_TRUE(platform.Of(WindowId::FormQRImage).Visible);
        // The selected symbol's outline is among the strong lines.
        std::vector<Line> lines = OutlineLines();
        lines.insert(lines.end(), platform.StrongLines.begin(), platform.StrongLines.end());
        EXPECT_EQ(lines.size(), 4 * shown.SymbolsMm.size());
        for (const QPoint& mm : shown.SymbolsMm)
            ExpectOutlined(lines, QRect(pixels(mm.x()), pixels(mm.y()), pixels(30), pixels(30)),
                           qrImage.ShownScale(), 2);
        QStringList numbers;
        for (const auto& label : platform.Labels)
            numbers << label.Text;
        EXPECT_EQ(numbers, shown.Numbers);
        platform.Lines.clear();
        platform.StrongLines.clear();
        platform.Labels.clear();
    };
    const Shown second{"steps.pdf 2/5ページ", {true, false, true}, {{20, 60}}, {"1"}};
    const Shown third{
        "steps.pdf 3/5ページ", {true, true, true}, {{20, 150}, {120, 150}}, {"2", "3"}};
    const Shown fifth{"steps.pdf 5/5ページ", {true, true, false}, {{90, 20}}, {"4"}};
    EXPECT_EQ(platform.TextOrgString,
              QStringLiteral("2ページ: page two\r\n\r\n3ページ: page three, left\r\n\r\n"
                             "3ページ: page three, right\r\n\r\n5ページ: page five"));
    expect(second, "opened");
    form.MnPreviousPage();  // there is none before
    EXPECT_TRUE(platform.Lines.empty());
    form.MnNextPage();
    expect(third, "next");
    form.MnNextPage();
    expect(fifth, "next again, over the page without a symbol");
    form.MnNextPage();  // there is none after
    EXPECT_TRUE(platform.Lines.empty());
    EXPECT_EQ(platform.Caption(WindowId::FormMain), fifth.Caption + " - KRV Velmira");
    form.MnPreviousPage();
    expect(third, "previous");

    // The first row is on the second page: selected, it turns there, its outline strong.
    form.ReadSelected(0);
    EXPECT_EQ(platform.StrongLines.size(), 4u);
    ExpectOutlined(platform.StrongLines, QRect(pixels(20), pixels(60), pixels(30), pixels(30)),
                   qrImage.ShownScale(), 2);
    expect(second, "the first row selected");
    // The last, on the fifth page, chosen by a double-click there after turning to it.
    form.MnNextPage();
    form.MnNextPage();
    platform.Lines.clear();
    platform.StrongLines.clear();
    platform.Labels.clear();
    const double middle = (pixels(90) + pixels(15)) * qrImage.ShownScale() * 15;
    const double top = (pixels(20) + pixels(15)) * qrImage.ShownScale() * 15;
    qrImage.Picture1_DblClick(middle, top);
    EXPECT_EQ(platform.SelectedRow, std::optional<std::size_t>(3));
    EXPECT_EQ(platform.StrongLines.size(), 4u);

    // A picture has no pages.
    Import(SymbolPicture(kSymbolText));
    EXPECT_EQ(platform.PageButtons, Buttons{});
    form.MnNextPage();
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ> - KRV Velmira"));

    ReadAsDesigned();
    Open(path);
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("steps.pdf - KRV Velmira"));
    EXPECT_EQ(platform.PageButtons, Buttons{});
    form.MnNextPage();
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("steps.pdf - KRV Velmira"));
}

// Read as designed, the window never shows the list; turned to the designed reading, the
// list goes and the window is as tall as before it came. A failure takes the list away too.
TEST_F(FormMainTest, ReadsListShowsOnlyInTheFullProfile) {
    const TwipsRect designed = platform.Of(WindowId::FormMain).Rect;
    ReadAsDesigned();
    Import(ThreeSymbolPage().Picture);
    EXPECT_FALSE(platform.ReadList.has_value());
    EXPECT_TRUE(platform.ReadRows.empty());
    EXPECT_EQ(platform.Of(WindowId::FormMain).Rect, designed);
    platform.ClipboardText = QStringLiteral("kept");
    form.MnCopyAllReads();
    EXPECT_EQ(platform.ClipboardText, QStringLiteral("kept"));
    // A document's outlines keep their thin numbers, without labels.
    platform.Labels.clear();
    Open(WriteScratch(
        "designed.pdf",
        testing::WritePdf({{{{testing::Encode("designed page", 3, 'M'), 20, 60, 30}}, 10}})));
    EXPECT_EQ(platform.TextOrgString, QStringLiteral("designed page"));
    EXPECT_FALSE(platform.ReadList.has_value());
    EXPECT_TRUE(platform.Labels.empty());
    EXPECT_GT(OutlineLines().size(), 4u);

    form.MnWholePicture(true);
    Import(SymbolPicture(kSymbolText));
    ASSERT_TRUE(platform.ReadList.has_value());
    form.MnWholePicture(false);
    EXPECT_FALSE(platform.ReadList.has_value());
    EXPECT_TRUE(platform.ReadRows.empty());
    EXPECT_EQ(platform.Of(WindowId::FormMain).Rect.Height, designed.Height);

    form.MnWholePicture(true);
    Import(SymbolPicture(kSymbolText));
    ASSERT_TRUE(platform.ReadList.has_value());
    platform.ClipboardPicture.reset();
    form.MnGetData();
    EXPECT_FALSE(platform.ReadList.has_value());
    EXPECT_TRUE(platform.ReadRows.empty());
}

// Selecting a row draws its symbol's outline wide, the others as before; the numbers stay.
TEST_F(FormMainTest, SelectedRowOutlinesItsSymbolStrongly) {
    const SymbolPage page = ThreeSymbolPage();
    Import(page.Picture);
    ASSERT_EQ(platform.ReadRows.size(), 3u);
    platform.Lines.clear();
    platform.StrongLines.clear();
    platform.Labels.clear();
    form.ReadSelected(1);
    ExpectOutlined(platform.StrongLines, page.Symbols[1], 1.0, 1.5);
    EXPECT_EQ(platform.StrongLines.size(), 4u);
    ExpectOutlined(OutlineLines(), page.Symbols[0], 1.0, 1.5);
    ExpectOutlined(OutlineLines(), page.Symbols[2], 1.0, 1.5);
    EXPECT_EQ(OutlineLines().size(), 8u);
    EXPECT_EQ(platform.Labels.size(), 3u);
    // The shown picture starts again from the page, without the lines before.
    EXPECT_TRUE(SamePixels(qrImage.Picture(), page.Picture));

    // Selected again, nothing is drawn twice; another row moves the wide outline.
    platform.StrongLines.clear();
    form.ReadSelected(1);
    EXPECT_TRUE(platform.StrongLines.empty());
    form.ReadSelected(2);
    ExpectOutlined(platform.StrongLines, page.Symbols[2], 1.0, 1.5);
}

// A double-click inside an outline selects its row; one beside every outline, none.
TEST_F(FormMainTest, DoubleClickOnAnOutlineSelectsItsRow) {
    const SymbolPage page = ThreeSymbolPage();
    Import(page.Picture);
    ASSERT_EQ(platform.ReadRows.size(), 3u);
    const auto twips = [](int pixels) { return pixels * 15.0; };
    qrImage.Picture1_DblClick(twips(2), twips(2));
    EXPECT_FALSE(platform.SelectedRow.has_value());
    for (const std::size_t row : {2u, 0u}) {
        SCOPED_TRACE(row);
        platform.StrongLines.clear();
        const QPoint middle = page.Symbols[row].center();
        qrImage.Picture1_DblClick(twips(middle.x()), twips(middle.y()));
        EXPECT_EQ(platform.SelectedRow, row);
        ExpectOutlined(platform.StrongLines, page.Symbols[row], 1.0, 1.5);
        // The row selected copies its own text.
        form.MnCopyRead();
        EXPECT_EQ(platform.ClipboardText, QString::fromStdString(page.Texts[row]));
    }
}

}  // namespace
}  // namespace velmira::testing

#include "app/QtPlatform.h"
#include "app/ReadActions.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <thread>

#include "app/FormMain.h"
#include "app/FormQRImage.h"
#include "app/QtTranslation.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "tests/app/TestPictures.h"
#include "tests/app/TestPrinters.h"
#include "tests/support/BmpBuilder.h"

// The Qt windows as built, on the offscreen platform: what the design says of them, and the
// paths from keys, mouse and drops to the commands.
namespace velmira::app {
namespace {

class QtPlatformTest : public ::testing::Test {
protected:
    // A message box is modal: left open on the offscreen platform, nobody would close it and
    // the test would hang. No test here expects one, so any box that comes up is closed at
    // once and fails the test with its text.
    QtPlatformTest() {
        QObject::connect(&modalWatch_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                unexpectedBoxes_ << box->windowTitle() + QStringLiteral(": ") + box->text();
                box->done(QMessageBox::Ok);
            }
        });
        modalWatch_.start(20);
    }
    void TearDown() override {
        EXPECT_TRUE(unexpectedBoxes_.isEmpty())
            << "unexpected message box: " << unexpectedBoxes_.join(u'\n').toStdString();
    }

    QTimer modalWatch_;
    QStringList unexpectedBoxes_;
    QtPlatform platform;
    MainWindow& mainWindow = platform.FormMainWindow();
    QRImageWindow& imageWindow = platform.FormQRImageWindow();
};

// Words in Latin letters, apart from a shortcut's keys after a tab and a mnemonic's "(&X)".
bool HasEnglish(QString text) {
    text = text.section(u'\t', 0, 0);
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
    return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

// The program as main() puts it together.
class QtProgramTest : public QtPlatformTest {
protected:
    void SetUp() override {
        QtPlatformTest::SetUp();
        platform.ShowMainWindowFramed();
        form.Form_Load();
        platform.Attach(form, qrForm);
        mainWindow.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow));
    }

    TemporaryFiles files;
    decoder::ModuleAnalyzeImage decoder{platform};
    FormQRImage qrForm{platform};
    FormMain form{platform, qrForm, decoder, files, VelmiraFacts()};
};

TEST_F(QtPlatformTest, MenusCarryTheirCaptionsAndShortcutsInOrder) {
    struct Command {
        const char* Caption;
        const char* Shortcut;
    };
    struct Menu {
        const char* Title;
        std::vector<Command> Commands;
    };
    const std::vector<Menu> expected = {
        {"ファイル",
         {{"ＱＲコード画像をクリップボードから取り込む", "Ctrl+V"},
          {"ＱＲコード画像ファイルを開く", "Ctrl+O"},
          {"プログラム終了", "Ctrl+Q"}}},
        {"読み取り",
         {{"画像全体から探す", ""},
          {"誤り訂正を行う", ""},
          {"文字コード", ""},
          {"", ""},
          {"画面から読み取る", "Ctrl+R"},
          {"画面の範囲を選んで読み取る", "Ctrl+Shift+R"}}},
        {"ヘルプ", {{"バージョン情報", "Ctrl+H"}}},
    };
    const QList<QAction*> menus = mainWindow.menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t m = 0; m < expected.size(); ++m) {
        const auto index = static_cast<qsizetype>(m);
        EXPECT_EQ(menus[index]->text(), QString::fromUtf8(expected[m].Title));
        const QList<QAction*> commands = menus[index]->menu()->actions();
        ASSERT_EQ(commands.size(), static_cast<qsizetype>(expected[m].Commands.size()));
        for (std::size_t c = 0; c < expected[m].Commands.size(); ++c) {
            const QAction* command = commands[static_cast<qsizetype>(c)];
            EXPECT_EQ(command->text(), QString::fromUtf8(expected[m].Commands[c].Caption));
            EXPECT_EQ(command->shortcut(), QKeySequence(expected[m].Commands[c].Shortcut));
        }
    }
}

// Checkable, the character sets exclusive, all shown as the form's settings are.
TEST_F(QtProgramTest, ReadingMenuShowsAndChangesTheFormsSettings) {
    QMenu* reading = mainWindow.menuBar()->actions().at(1)->menu();
    ASSERT_NE(reading, nullptr);
    const QList<QAction*> items = reading->actions();
    QAction* whole = items.at(0);
    QAction* correct = items.at(1);
    ASSERT_NE(items.at(2)->menu(), nullptr);
    const QList<QAction*> sets = items.at(2)->menu()->actions();
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0]->text(), QStringLiteral("自動判定"));
    EXPECT_EQ(sets[1]->text(), QStringLiteral("Shift-JIS"));
    EXPECT_EQ(sets[2]->text(), QStringLiteral("UTF-8"));
    EXPECT_TRUE(items.at(3)->isSeparator());
    for (const QAction* item : {whole, correct, sets[0], sets[1], sets[2]})
        EXPECT_TRUE(item->isCheckable()) << item->text().toStdString();
    // The defaults: the whole picture searched, with correction.
    EXPECT_TRUE(whole->isChecked());
    EXPECT_TRUE(correct->isChecked());
    EXPECT_TRUE(sets[0]->isChecked());

    // Choosing a part of the screen is the full profile's alone.
    QAction* screenPart = items.at(5);
    EXPECT_EQ(screenPart->text(), QStringLiteral("画面の範囲を選んで読み取る"));
    EXPECT_TRUE(screenPart->isVisible());

    // Read as designed, the item shows the designed reading's own correction, off until asked.
    whole->trigger();
    EXPECT_FALSE(screenPart->isVisible());
    EXPECT_FALSE(correct->isChecked());
    correct->trigger();
    sets[2]->trigger();
    EXPECT_EQ(form.Reading(), (ReadingSettings{false, true, CharacterSet::Utf8}));
    EXPECT_TRUE(correct->isChecked());
    // Back to the whole picture: its correction, which the designed one's left alone.
    whole->trigger();
    EXPECT_TRUE(screenPart->isVisible());
    EXPECT_TRUE(correct->isChecked());
    correct->trigger();
    EXPECT_EQ(form.Reading(), (ReadingSettings{true, true, CharacterSet::Utf8, false}));
    whole->trigger();
    EXPECT_TRUE(correct->isChecked());
    EXPECT_FALSE(sets[0]->isChecked());
    EXPECT_TRUE(sets[2]->isChecked());
    sets[1]->trigger();
    EXPECT_EQ(form.Reading().Bytes, CharacterSet::ShiftJis);
    EXPECT_FALSE(sets[2]->isChecked());
}

// What the window system shows of a picture too large for the screen: the whole of it,
// smaller and smoothed, while the picture kept is the one set; lines go onto what is shown.
TEST_F(QtPlatformTest, ScaledPictureShowsWholeAndSmooth) {
    QImage stripes(400, 200, QImage::Format_RGB32);
    for (int x = 0; x < 400; ++x) {
        for (int y = 0; y < 200; ++y)
            stripes.setPixel(x, y, x % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    }
    const auto box = PictureBoxId::FormQRImagePicture1;
    platform.SetPicture(box, stripes);
    platform.ShowPictureScaled(box, 200 * 15, 100 * 15);
    EXPECT_EQ(platform.PictureBoxSize(box), (TwipsSize{200 * 15, 100 * 15}));
    const QImage& shown = imageWindow.Picture1().Shown();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    // Two stripes to a pixel, averaged: grey, not the black or white of one stripe.
    const int grey = qGray(shown.pixel(100, 50));
    EXPECT_GT(grey, 64);
    EXPECT_LT(grey, 192);
    EXPECT_EQ(platform.Picture(box), stripes);
    platform.DrawLine(box, 0, 15 * 10, 15 * 199, 15 * 10, qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(150, 10), qRgb(255, 0, 0));
}

TEST_F(QtPlatformTest, CaptionWidthLeavesRoomBesideTheCaption) {
    const QFontMetrics metrics(QApplication::font());
    const int caption = metrics.horizontalAdvance(QStringLiteral("QRｺｰﾄﾞｲﾒｰｼﾞ"));
    EXPECT_GT(platform.CaptionWidth(WindowId::FormQRImage), 15 * (caption + 2 * metrics.height()));
}

TEST_F(QtPlatformTest, MainWindowIsBuiltAsDesigned) {
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("Velmira"));
    const Qt::WindowFlags flags = mainWindow.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(mainWindow.centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));

    // Never shown, so without a frame: the designed size at 15 twips a pixel.
    const TwipsRect window = platform.Geometry(WindowId::FormMain);
    EXPECT_EQ(window.Width, 5310);
    EXPECT_EQ(window.Height, 2070);
    EXPECT_EQ(mainWindow.Label1().text(), QStringLiteral("解析文字列"));
    EXPECT_EQ(mainWindow.Label1().pos(), QPoint(8, 8));

    const QPlainTextEdit& text = mainWindow.TextOrgString();
    EXPECT_EQ(text.geometry(), QRect(8, 24, 337, 105));  // 120, 360, 5055 x 1575 twips
    EXPECT_EQ(text.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(text.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(text.isReadOnly());
    EXPECT_TRUE(mainWindow.Picture1().isHidden());
}

// "ＭＳ ゴシック" is not on a Debian desktop; whatever face is taken must draw Japanese.
TEST_F(QtPlatformTest, TextBoxFontDrawsJapanese) {
    const QFont font = mainWindow.TextOrgString().font();
    EXPECT_EQ(font.families().value(0), QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(font.pointSize(), 9);
    const QRawFont face = QRawFont::fromFont(font, QFontDatabase::Japanese);
    ASSERT_TRUE(face.isValid());
    for (const QChar c : QStringLiteral("ようこそ　『Ｖｅｌｍｉｒａ』へオルバネル解析文字列")) {
        EXPECT_TRUE(face.supportsCharacter(c)) << "U+" << std::hex << static_cast<int>(c.unicode())
                                               << " in " << face.familyName().toStdString();
    }
}

// Neither Qt::Tool nor on top: window managers keep those above the main window.
TEST_F(QtPlatformTest, ImageWindowIsAToolWindowThatCannotBeClosed) {
    EXPECT_EQ(platform.Caption(WindowId::FormQRImage), QStringLiteral("QRｺｰﾄﾞｲﾒｰｼﾞ"));
    const Qt::WindowFlags flags = imageWindow.windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_FALSE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const TwipsRect window = platform.Geometry(WindowId::FormQRImage);
    EXPECT_EQ(window.Width, 1470);
    EXPECT_EQ(window.Height, 1350);

    platform.ShowWindow(WindowId::FormQRImage);
    EXPECT_FALSE(imageWindow.close());
    EXPECT_TRUE(imageWindow.isVisible());
}

// A screen reader names the controls: the text box after its label, the picture after its
// window.
TEST_F(QtPlatformTest, ControlsHaveNamesForScreenReaders) {
    QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&mainWindow.TextOrgString());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(QAccessible::Name), QStringLiteral("解析文字列"));
    QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&imageWindow.Picture1());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->text(QAccessible::Name), QStringLiteral("QRｺｰﾄﾞｲﾒｰｼﾞ"));
}

// Qt's own texts in a Japanese program: the text box's context menu (Undo, Copy, Paste, ...).
TEST_F(QtPlatformTest, TextBoxContextMenuIsJapanese) {
    const std::unique_ptr<QMenu> menu(mainWindow.TextOrgString().createStandardContextMenu());
    int named = 0;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        ++named;
        EXPECT_FALSE(HasEnglish(action->text())) << action->text().toStdString();
    }
    EXPECT_GE(named, 6);  // undo, redo, cut, copy, paste, delete, select all
}

TEST_F(QtPlatformTest, TextBoxSpeaksCrLf) {
    platform.SetText(QStringLiteral("first\r\n\r\nthird"));
    EXPECT_EQ(mainWindow.TextOrgString().document()->blockCount(), 3);
    EXPECT_EQ(platform.Text(), QStringLiteral("first\r\n\r\nthird"));
}

TEST_F(QtPlatformTest, ClipboardBitmapIsReplacedByTextAndBack) {
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(qRgb(10, 20, 30));
    platform.SetClipboardBitmap(picture);
    ASSERT_TRUE(platform.ClipboardHasBitmap());
    EXPECT_EQ(platform.ClipboardBitmap().convertToFormat(QImage::Format_RGB32), picture);

    QGuiApplication::clipboard()->setText(QStringLiteral("only text"));
    EXPECT_FALSE(platform.ClipboardHasBitmap());
    EXPECT_THROW(platform.ClipboardBitmap(), PlatformError);
}

// Work waiting for its stop, a minute at most, so that no test hangs on it.
void WaitForStop(const std::stop_token& stop) {
    for (int waited = 0; !stop.stop_requested() && waited < 60'000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Work runs on a thread of its own behind a 読み取り中 box; it ends as the work ends (what it
// throws thrown again on the window thread), when キャンセル is pressed, or at its limit, and
// in the last two the work is asked to stop.
TEST_F(QtPlatformTest, WorkAwayFromTheWindowsEndsAsItOrItsBoxSays) {
    using namespace std::chrono_literals;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::atomic<bool> elsewhere = false;
    EXPECT_EQ(platform.RunAwayFromWindows(
                  QStringLiteral("「a.pdf」を読み取り中…"), 60s,
                  [&](std::stop_token) { elsewhere = std::this_thread::get_id() != windowThread; }),
              WorkEnd::Finished);
    EXPECT_TRUE(elsewhere);
    EXPECT_THROW(platform.RunAwayFromWindows(
                     {}, 60s, [](std::stop_token) { throw std::runtime_error("the work failed"); }),
                 std::runtime_error);

    QString title, label, button;
    QTimer press;  // presses the box's one button once the box shows
    QObject::connect(&press, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QProgressDialog*>(window);
            if (box == nullptr || !box->isVisible()) continue;
            title = box->windowTitle();
            label = box->labelText();
            const QList<QAbstractButton*> buttons = box->findChildren<QAbstractButton*>();
            if (buttons.size() != 1) continue;
            button = buttons[0]->text();
            press.stop();
            buttons[0]->click();
        }
    });
    press.start(20);
    std::atomic<bool> stopped = false;
    const auto untilStopped = [&](std::stop_token stop) {
        WaitForStop(stop);
        stopped = stop.stop_requested();
    };
    EXPECT_EQ(
        platform.RunAwayFromWindows(QStringLiteral("「b.pdf」を読み取り中…"), 60s, untilStopped),
        WorkEnd::Cancelled);
    EXPECT_EQ(title, QStringLiteral("読み取り中"));
    EXPECT_EQ(label, QStringLiteral("「b.pdf」を読み取り中…"));
    EXPECT_EQ(button, QStringLiteral("キャンセル"));
    EXPECT_TRUE(platform.WorkEnded(10s));
    EXPECT_TRUE(stopped);

    stopped = false;
    EXPECT_EQ(platform.RunAwayFromWindows({}, 50ms, untilStopped), WorkEnd::TimedOut);
    EXPECT_TRUE(platform.WorkEnded(10s));
    EXPECT_TRUE(stopped);
}

TEST_F(QtPlatformTest, LinesChangeTheShownPictureOnly) {
    QImage white(40, 30, QImage::Format_RGB32);
    white.fill(Qt::white);
    platform.SetPicture(PictureBoxId::FormQRImagePicture1, white);
    EXPECT_EQ(platform.PictureBoxSize(PictureBoxId::FormQRImagePicture1), (TwipsSize{600, 450}));

    // From pixel (2, 3) to pixel (20, 3), in twips.
    platform.DrawLine(PictureBoxId::FormQRImagePicture1, 30, 45, 300, 45, 0);
    const QImage& shown = imageWindow.Picture1().Shown();
    EXPECT_EQ(shown.pixel(10, 3), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(platform.Picture(PictureBoxId::FormQRImagePicture1), white);
}

// A number's label is filled with the outline's colour and holds white; a strong line is
// three pixels across where a line is one.
TEST_F(QtPlatformTest, LabelsAreFilledAndStrongLinesWide) {
    QImage white(120, 90, QImage::Format_RGB32);
    white.fill(Qt::white);
    const PictureBoxId box = PictureBoxId::FormQRImagePicture1;
    platform.SetPicture(box, white);
    const QRgb red = qRgb(224, 32, 32);
    platform.DrawLabel(box, 15 * 10, 15 * 10, QStringLiteral("8"), red);
    const QImage& shown = imageWindow.Picture1().Shown();
    int filled = 0;
    int light = 0;
    for (int y = 10; y < 30; ++y) {
        for (int x = 10; x < 20; ++x) {
            filled += shown.pixel(x, y) == red;
            light += qGreen(shown.pixel(x, y)) > 200;
        }
    }
    EXPECT_GT(filled, 40);  // the box round the digit
    EXPECT_GT(light, 5);    // the digit itself
    EXPECT_EQ(shown.pixel(60, 60), qRgb(255, 255, 255));

    platform.DrawStrongLine(box, 15 * 40, 15 * 70, 15 * 100, 15 * 70, red);
    EXPECT_EQ(shown.pixel(70, 69), red);
    EXPECT_EQ(shown.pixel(70, 71), red);
    EXPECT_EQ(shown.pixel(70, 74), qRgb(255, 255, 255));
    EXPECT_EQ(platform.Picture(box), white);
}

// The list of reads: hidden at start, then placed as asked, with a row a read and the two
// buttons named for screen readers.
TEST_F(QtPlatformTest, ReadListShowsItsRowsWhereItIsPlaced) {
    QWidget& list = mainWindow.ReadList();
    EXPECT_TRUE(list.isHidden());
    platform.PlaceReadList(TwipsRect{120, 1800, 4500, 2400});
    EXPECT_FALSE(list.isHidden());
    EXPECT_EQ(list.geometry(), QRect(8, 120, 300, 160));
    platform.SetReadRows(
        {{1, 0, QStringLiteral("正常"), QStringLiteral("テキスト"), QStringLiteral("first")},
         {2, 3, QStringLiteral("訂正済み (2)"), QStringLiteral("テキスト"),
          QStringLiteral("second")}});
    const QTableWidget& table = mainWindow.ReadTable();
    ASSERT_EQ(table.rowCount(), 2);
    EXPECT_EQ(table.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table.item(0, 1)->text(), QString());  // a picture has no page
    EXPECT_EQ(table.item(1, 1)->text(), QStringLiteral("3"));
    EXPECT_EQ(table.item(1, 2)->text(), QStringLiteral("訂正済み (2)"));
    EXPECT_EQ(table.item(1, 4)->text(), QStringLiteral("second"));
    EXPECT_TRUE(table.selectedItems().isEmpty());
    platform.SelectReadRow(1);
    EXPECT_EQ(table.currentRow(), 1);
    QAccessibleInterface* named = QAccessible::queryAccessibleInterface(&mainWindow.ReadTable());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->text(QAccessible::Name), QStringLiteral("読み取り結果"));
    // The buttons that show, in name order; the page buttons only for a document of several
    // pages that hold symbols.
    const auto shownButtons = [&list] {
        QStringList shown;
        for (const QPushButton* button : list.findChildren<QPushButton*>()) {
            if (!button->isHidden()) shown << button->accessibleName();
        }
        shown.sort();
        return shown;
    };
    const auto sorted = [](QStringList names) {
        names.sort();
        return names;
    };
    // リンクを開く keeps its place for every row, enabled for a link only.
    EXPECT_EQ(shownButtons(), sorted({QStringLiteral("コピー"), QStringLiteral("すべてコピー"),
                                      QStringLiteral("リンクを開く")}));
    platform.SetPageButtons(true, false, true);
    EXPECT_EQ(shownButtons(), sorted({QStringLiteral("コピー"), QStringLiteral("すべてコピー"),
                                      QStringLiteral("リンクを開く"), QStringLiteral("前のページ"),
                                      QStringLiteral("次のページ")}));
    for (const QPushButton* button : list.findChildren<QPushButton*>()) {
        if (button->accessibleName() == QStringLiteral("前のページ")) {
            EXPECT_FALSE(button->isEnabled());
        }
        if (button->accessibleName() == QStringLiteral("次のページ")) {
            EXPECT_TRUE(button->isEnabled());
        }
    }
    platform.SetPageButtons(false, false, false);
    EXPECT_EQ(shownButtons().size(), 3);
    platform.PlaceReadList(std::nullopt);
    EXPECT_TRUE(list.isHidden());
}

// Each kind of content gets its own buttons, and only those; a link's button keeps its place,
// enabled for http and https only. ネットワークに接続 depends on the machine's NetworkManager
// and is left out of what is enabled.
TEST_F(QtPlatformTest, ReadActionsFollowTheContent) {
    struct Case {
        const char* text;
        QStringList shown;
        QStringList enabled;
    };
    const QString link = QStringLiteral("リンクを開く");
    const QString show = QStringLiteral("表示");
    const QString copy = QStringLiteral("パスワードをコピー");
    const QString join = QStringLiteral("ネットワークに接続");
    const QString handler = QStringLiteral("アプリで開く");
    const Case cases[] = {
        {"plain text", {link}, {}},
        {"https://example.org/a?b=c", {link}, {link}},
        {"HTTP://EXAMPLE.ORG/", {link}, {link}},
        {"ftp://example.org/file", {link}, {}},
        {"javascript:alert(1)", {link}, {}},
        {"WIFI:T:WPA;S:home;P:secret;;", {link, show, copy, join}, {show, copy}},
        {"WIFI:T:nopass;S:open;;", {link, show, copy, join}, {}},
        {"BEGIN:VCARD\nVERSION:3.0\nFN:Taro Yamada\nEND:VCARD",
         {link, QStringLiteral("連絡先を保存")},
         {QStringLiteral("連絡先を保存")}},
        {"MECARD:N:Yamada,Taro;TEL:0312345678;;",
         {link, QStringLiteral("連絡先を保存")},
         {QStringLiteral("連絡先を保存")}},
        {"BEGIN:VEVENT\nSUMMARY:Review\nDTSTART:20270104T130000Z\nEND:VEVENT",
         {link, QStringLiteral("予定を保存")},
         {QStringLiteral("予定を保存")}},
        {"mailto:taro@example.jp", {link, handler}, {handler}},
        {"tel:+81-3-1234-5678", {link, handler}, {handler}},
        {"SMSTO:+8190123456:hello", {link, handler}, {handler}},
        {"geo:35.6812,139.7671", {link, handler}, {handler}},
        {"otpauth://totp/Example:taro?secret=JBSWY3DPEHPK3PXP&issuer=Example", {link}, {}},
    };
    ReadActions actions(nullptr);
    for (const Case& c : cases) {
        actions.Show(QString::fromUtf8(c.text));
        QStringList shown, enabled;
        for (const QPushButton* button : actions.findChildren<QPushButton*>()) {
            if (button->isHidden()) continue;
            shown << button->accessibleName();
            if (button->isEnabled() && button->accessibleName() != join)
                enabled << button->accessibleName();
        }
        EXPECT_EQ(shown, c.shown) << c.text;
        EXPECT_EQ(enabled, c.enabled) << c.text;
    }
    actions.Show(std::nullopt);
    for (const QPushButton* button : actions.findChildren<QPushButton*>())
        EXPECT_TRUE(button->isHidden() || !button->isEnabled())
            << button->accessibleName().toStdString();
}

// The details tell a Wi-Fi network's name and a key's issuer, never a password or a secret.
TEST_F(QtPlatformTest, ReadActionsDetailsKeepSecretsHidden) {
    ReadActions actions(nullptr);
    const QLabel* details = actions.findChild<QLabel*>();
    ASSERT_NE(details, nullptr);
    actions.Show(QStringLiteral("WIFI:S:caf\\;e;T:WPA;P:pa\\:ss;;"));
    EXPECT_TRUE(details->text().contains(QStringLiteral("caf;e"))) << details->text().toStdString();
    EXPECT_FALSE(details->text().contains(QStringLiteral("pa:ss")));
    actions.Show(QStringLiteral("otpauth://totp/Example:taro?secret=JBSWY3DPEHPK3PXP"));
    EXPECT_TRUE(details->text().contains(QStringLiteral("Example")));
    EXPECT_FALSE(details->text().contains(QStringLiteral("JBSWY3DPEHPK3PXP")));
}

// Without a frame (the offscreen platform draws none) the designed 354 x 138 pixels are the
// client area; below the menu bar the box at 8, 24 is shortened to end 8 pixels above the
// bottom, and keeps its designed 337 pixels across.
TEST_F(QtProgramTest, TextBoxFitsBelowTheMenuBar) {
    EXPECT_EQ(mainWindow.frameGeometry().size(), QSize(5310 / 15, 2070 / 15));
    const QWidget& client = *mainWindow.centralWidget();
    ASSERT_LT(client.height(), 24 + 105 + 8);  // the designed box would not fit
    EXPECT_EQ(mainWindow.TextOrgString().geometry(),
              QRect(120 / 15, 360 / 15, 5055 / 15, client.height() - 24 - 8));
}

// The height that TextHeight gives is the least at which the box shows every line: a pixel
// less and its scroll bar has somewhere to go. Short lines, empty ones and one that wraps.
TEST_F(QtProgramTest, TextHeightIsTheLeastThatShowsEveryLine) {
    const QString wrapping = QStringLiteral("https://example.org/velmira/") + QString(120, u'x');
    const QStringList texts = {
        QStringLiteral("一行"),
        QStringLiteral("https://example.org/velmira/first\r\n\r\nSECOND SYMBOL 2\r\n\r\n三つ目"),
        wrapping + QStringLiteral("\r\n\r\n") + wrapping,
    };
    const QScrollBar& bar = *mainWindow.TextOrgString().verticalScrollBar();
    const int width = platform.TextBoxSize().Width;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        platform.SetText(text);
        const int height = platform.TextHeight();
        platform.ResizeTextBox(width, height);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.maximum(), 0);
        platform.ResizeTextBox(width, height - 15);
        QCoreApplication::processEvents();
        EXPECT_GT(bar.maximum(), 0);
    }
}

// The dialog as the user meets it: the entries' labels as written, in Japanese around them,
// and an entry that lists every picture format.
TEST_F(QtProgramTest, OpenDialogShowsTheEntriesAsWrittenAmidJapanese) {
    QStringList shown;
    QString initial;
    QStringList everyPicture;
    QStringList english;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
            initial = types->currentText();
        }
        dialog->selectNameFilter(dialog->nameFilters().at(4));
        if (const auto* model = dialog->findChild<QFileSystemModel*>())
            everyPicture = model->nameFilters();
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            for (const QString& text : {button->text(), button->toolTip()}) {
                if (HasEnglish(text)) english << text;
            }
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (HasEnglish(label->text())) english << label->text();
        }
        dialog->reject();
    });
    poll.start(10);
    // Whatever goes wrong, no dialog outlives five seconds.
    QTimer::singleShot(5000, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });

    form.MnOpen();

    const QStringList labels = {
        QStringLiteral("BMPﾌｧｲﾙ(*.bmp)"),
        QStringLiteral("JPEGﾌｧｲﾙ(*.jpg)"),
        QStringLiteral("GIFﾌｧｲﾙ(*.gif)"),
        QStringLiteral("PNGﾌｧｲﾙ(*.png)"),
        QStringLiteral("画像ﾌｧｲﾙ(*.bmp;*.png;*.jpg;*.gif;*.webp;*.tif;*.pdf;*.svg)"),
        QStringLiteral("PDFﾌｧｲﾙ(*.pdf)"),
        QStringLiteral("SVGﾌｧｲﾙ(*.svg)")};
    EXPECT_EQ(shown, labels);
    EXPECT_EQ(initial, labels.at(4));
    const QStringList patterns = {"*.bmp",  "*.png", "*.jpg",  "*.jpeg", "*.gif",
                                  "*.webp", "*.tif", "*.tiff", "*.pdf",  "*.svg"};
    EXPECT_EQ(everyPicture, patterns);
    EXPECT_TRUE(english.isEmpty()) << english.join(u" / ").toStdString();
    // Cancelled: nothing changed.
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("Velmira"));
}

TEST_F(QtProgramTest, RightButtonDragDrawsOnThePictureBox) {
    QImage white(60, 60, QImage::Format_RGB32);
    white.fill(Qt::white);
    qrForm.SetPicture(white);
    platform.ShowWindow(WindowId::FormQRImage);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&imageWindow));
    PictureBox& box = imageWindow.Picture1();

    QTest::mouseMove(&box, QPoint(40, 40));  // no press: nothing
    QTest::mousePress(&box, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseMove(&box, QPoint(5, 50));
    QTest::mouseRelease(&box, Qt::RightButton, {}, QPoint(5, 50));
    QTest::mouseMove(&box, QPoint(50, 5));  // released: nothing

    EXPECT_EQ(box.Shown().pixel(5, 30), qRgb(0, 0, 0));
    EXPECT_EQ(box.Shown().pixel(40, 40), qRgb(255, 255, 255));
    EXPECT_EQ(box.Shown().pixel(30, 5), qRgb(255, 255, 255));
    EXPECT_EQ(qrForm.Picture(), white);
}

// The text box would paste text on Ctrl+V; the menu command takes the key instead.
TEST_F(QtProgramTest, CtrlVInTheTextBoxImportsTheClipboardBitmap) {
    QGuiApplication::clipboard()->setImage(testing::SymbolPicture("Ctrl+V imports"));
    mainWindow.TextOrgString().setFocus();
    QTest::keyClick(&mainWindow.TextOrgString(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(platform.Text(), QStringLiteral("Ctrl+V imports"));
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ> - KRV Velmira"));
    EXPECT_TRUE(imageWindow.isVisible());
}

TEST_F(QtProgramTest, FileDroppedOnTheTextBoxIsOpened) {
    const testing::ScratchDir scratch;
    const std::string path = scratch.Path() + "/dropped.png";
    testing::WriteFile(path, testing::EncodePicture(testing::SymbolPicture("dropped"), "PNG"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    // As the window system delivers a drag: to the window, over the text box.
    QWidget& box = mainWindow.TextOrgString();
    const QPointF over = box.mapTo(&mainWindow, QPointF(box.width() / 2.0, box.height() / 2.0));
    QDragEnterEvent enter(over.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mainWindow.windowHandle(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(over, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(mainWindow.windowHandle(), &drop);
    EXPECT_TRUE(drop.isAccepted());

    // The drop finishes first; the file opens once the event loop runs again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.Text() == QStringLiteral("dropped"); }));
    EXPECT_EQ(platform.Caption(WindowId::FormMain), QStringLiteral("dropped.png - KRV Velmira"));
}

TEST_F(QtProgramTest, ClosingTheWindowEndsTheProgram) {
    platform.ShowWindow(WindowId::FormQRImage);
    testing::WriteFile(files.ShownPicture().toStdString(), "left by a failed command");
    EXPECT_TRUE(mainWindow.close());
    EXPECT_FALSE(QFile::exists(files.ShownPicture()));
    EXPECT_FALSE(imageWindow.isVisible());
}

}  // namespace
}  // namespace velmira::app

int main(int argc, char** argv) {
    // The windows are built and driven without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // As the program does, before any window is built.
    if (!velmira::app::InstallQtJapanese(application)) {
        std::fprintf(stderr,
                     "Qt's Japanese translation qtbase_ja is not installed "
                     "(Debian package qt6-translations-l10n)\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

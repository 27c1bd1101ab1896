#include "app/FormMain.h"

#include <QFile>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <utility>

#include "app/FileDialogFilter.h"
#include "app/FormDesign.h"
#include "app/Twips.h"
#include "app/WindowPlacement.h"

namespace velmira::app {

namespace {

const QString kCaptionSuffix = QStringLiteral(" - KRV Velmira");
const QString kClipboardName = QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ>");
const QString kWelcome = QStringLiteral("ようこそ　『Ｖｅｌｍｉｒａ』へ");
const QString kCrLf = QStringLiteral("\r\n");

const QString kOpenTitle = QStringLiteral("ＱＲコード画像ファイルを開く");
// The three designed entries, then PNG, the format of most QR Code generators, and one entry
// for every format the program reads. The entries only filter the listing.
const QString kOpenFilter = QStringLiteral(
    "BMPﾌｧｲﾙ(*.bmp)|*.bmp|JPEGﾌｧｲﾙ(*.jpg)|*.jpg|GIFﾌｧｲﾙ(*.gif)|*.gif|PNGﾌｧｲﾙ(*.png)|*.png|"
    "画像ﾌｧｲﾙ(*.bmp;*.png;*.jpg;*.gif;*.webp;*.tif)|"
    "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff|");

const QString kNoBitmapText = QStringLiteral("クリップボードに画像がありません");
const QString kNoBitmapTitle = QStringLiteral("画像なし");
const QString kFailureTitle = QStringLiteral("エラー");
const QString kPictureFailed = QStringLiteral("画像を読み込めませんでした");
const QString kAnalysisFailed = QStringLiteral("QRコードを解析できませんでした");
const QString kVersionTitle = QStringLiteral("バージョン情報");
const QString kVersionWord = QStringLiteral("バージョン");

// FormQRImage stands this far to the right of the main window.
constexpr int kImageWindowGap = 100;

// Anything that the decoder raised, told apart from the failures of pictures and files.
class AnalysisFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The name after the last directory separator: every '\' (and '/', the separator of the
// paths that Qt hands back) starts the name again from empty.
QString FileNameOf(const QString& path) {
    QString name;
    for (const QChar c : path) {
        if (c == u'\\' || c == u'/') {
            name.clear();
        } else {
            name += c;
        }
    }
    return name;
}

// A window is never more than 32,767 twips (2,184 pixels) across at start; should one be,
// the margin is kept from the largest 16-bit size rather than from nothing.
std::int16_t Recorded(int twips) {
    return RoundToInt16(twips).value_or(twips < 0 ? INT16_MIN : INT16_MAX);
}

// Once the frame and the menu bar are counted, the designed window leaves a client area lower
// than the designed text box reaches, and its last lines could not be seen. Such a box is
// shortened until its margin below equals its margin on the left (and narrowed likewise).
TwipsSize FittedTextBox(TwipsSize box, TwipsSize client) {
    const TwipsRect& place = design::kTextOrgString;
    const int margin = place.Left;
    if (place.Left + box.Width > client.Width && client.Width - place.Left - margin > 0) {
        box.Width = client.Width - place.Left - margin;
    }
    if (place.Top + box.Height > client.Height && client.Height - place.Top - margin > 0) {
        box.Height = client.Height - place.Top - margin;
    }
    return box;
}

}  // namespace

FormMain::FormMain(Platform& platform, FormQRImage& qrImage, decoder::ModuleAnalyzeImage& decoder,
                   const TemporaryFiles& files, ProgramFacts facts)
    : platform_(platform),
      qrImage_(qrImage),
      decoder_(decoder),
      files_(files),
      facts_(std::move(facts)) {}

template <typename Command>
void FormMain::RunCommand(Command command) {
    try {
        command();
    } catch (const AnalysisFailure&) {
        ReportFailure(kAnalysisFailed);
    } catch (const std::exception&) {
        // A picture that cannot be loaded or saved, or a clipboard that cannot be used. A
        // temporary file may be left behind; the end of the program removes it.
        ReportFailure(kPictureFailed);
    }
}

// The window is measured as at every resize, frame included.
void FormMain::Form_Load() {
    const TwipsRect window = platform_.Geometry(WindowId::FormMain);
    const TwipsSize designed = platform_.TextBoxSize();
    const TwipsSize text = FittedTextBox(designed, platform_.ClientSize(WindowId::FormMain));
    if (text != designed) platform_.ResizeTextBox(text.Width, text.Height);
    initialWidth_ = Recorded(window.Width);
    initialHeight_ = Recorded(window.Height);
    initialTextWidth_ = Recorded(text.Width);
    initialTextHeight_ = Recorded(text.Height);

    qrImage_.Form_Load();
    platform_.SetText(kWelcome + kCrLf + kCrLf + facts_.Maker);
}

void FormMain::Form_Resize() {
    const int marginWidth = initialWidth_ - initialTextWidth_;
    const int marginHeight = initialHeight_ - initialTextHeight_;
    const TwipsRect window = platform_.Geometry(WindowId::FormMain);
    TwipsSize text = platform_.TextBoxSize();
    // A window narrower (or lower) than its margin leaves the box as it last was.
    if (window.Width > marginWidth) text.Width = window.Width - marginWidth;
    if (window.Height > marginHeight) text.Height = window.Height - marginHeight;
    platform_.ResizeTextBox(text.Width, text.Height);
}

void FormMain::Form_Unload() {
    EndProgram();
}

void FormMain::MnGetData() {
    RunCommand([this] {
        platform_.SetCaption(WindowId::FormMain, kClipboardName + kCaptionSuffix);
        if (platform_.ClipboardHasBitmap()) {
            ShowClipboardImage();
            return;
        }
        qrImage_.Hide();
        platform_.SetText({});
        platform_.ShowMessageBox(kNoBitmapText, kNoBitmapTitle, MessageIcon::Warning);
    });
}

void FormMain::MnOpen() {
    RunCommand([this] {
        const auto path = platform_.OpenFileName(kOpenTitle, ParseFilterText(kOpenFilter));
        // A cancelled dialog leaves everything as it was.
        if (!path) return;
        // Whichever entry was chosen, or a name typed by hand: any picture the program reads.
        OpenFile(*path, PictureFormats::AnyReadable);
    });
}

void FormMain::OpenDroppedFile(const QString& path) {
    RunCommand([this, &path] { OpenFile(path, PictureFormats::AnyReadable); });
}

void FormMain::MnEnd() {
    EndProgram();
}

void FormMain::MnVersion() {
    const QString text = facts_.Name + u'\n' + kVersionWord + u' ' + facts_.Version +
                         QStringLiteral("\n\n") + facts_.Maker + u'\n' + facts_.Contact;
    platform_.ShowMessageBox(text, kVersionTitle, MessageIcon::Information);
}

void FormMain::ReportFailure(const QString& text) {
    qrImage_.Hide();
    platform_.SetText({});
    platform_.ShowMessageBox(text, kFailureTitle, MessageIcon::Warning);
}

void FormMain::OpenFile(const QString& path, PictureFormats formats) {
    platform_.SetCaption(WindowId::FormMain, FileNameOf(path) + kCaptionSuffix);
    LoadImageFile(path, formats);
}

// An opened file reaches the decoder through the clipboard, exactly as an imported bitmap
// does, and stays on the clipboard afterwards.
void FormMain::LoadImageFile(const QString& path, PictureFormats formats) {
    platform_.SetPicture(PictureBoxId::FormMainPicture1, platform_.LoadPicture(path, formats));
    const QString converted = files_.ConvertedPicture();
    platform_.SavePicture(platform_.Picture(PictureBoxId::FormMainPicture1), converted);
    platform_.SetClipboardBitmap(platform_.LoadPicture(converted, PictureFormats::BmpJpegGif));
    platform_.RemoveFile(converted);
    ShowClipboardImage();
}

void FormMain::ShowClipboardImage() {
    qrImage_.Hide();
    platform_.SetText({});
    qrImage_.SetPicture(platform_.ClipboardBitmap());
    // Beside the main window, yet on the screen and, where the screen has room, off the main
    // window, so that the decoded text is never hidden behind the picture. Placed and sized
    // before it shows: a window manager places a window as it maps it.
    const TwipsRect place =
        PlaceBesideMainWindow(platform_.Geometry(WindowId::FormMain), qrImage_.FittedSize(),
                              platform_.AvailableArea(WindowId::FormMain), kImageWindowGap);
    qrImage_.Place(place.Left, place.Top);
    qrImage_.ReSize_of_QRCode();
    qrImage_.Show();
    // A window manager puts a newly shown window on top; where the picture has to cover part
    // of the main window, the decoded text stays in front.
    platform_.RaiseWindow(WindowId::FormMain);
    AnalyzeShownImage();
}

void FormMain::AnalyzeShownImage() {
    const QString shown = files_.ShownPicture();
    platform_.SavePicture(qrImage_.Picture(), shown);
    const std::int16_t result = AnalyzeImage(shown);
    // 0 follows a size rejection, which the decoder has already reported.
    platform_.SetText(result != decoder::kResultRejected
                          ? QString::fromStdString(decoder_.DecodedText())
                          : QString());
    platform_.RemoveFile(shown);
}

std::int16_t FormMain::AnalyzeImage(const QString& path) {
    try {
        return decoder_.AnalyzeImage(QFile::encodeName(path).toStdString());
    } catch (const std::exception& error) {
        throw AnalysisFailure(error.what());
    }
}

void FormMain::EndProgram() {
    // Whatever a failed command left behind.
    for (const QString& path : {files_.ShownPicture(), files_.ConvertedPicture()}) {
        try {
            if (platform_.FileExists(path)) platform_.RemoveFile(path);
        } catch (const std::exception&) {
            // The directory goes with the program; a file that resists must not keep it
            // from ending.
        }
    }
    platform_.EndProgram();
}

}  // namespace velmira::app

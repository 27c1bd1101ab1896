#include "app/FormMain.h"

#include <QFile>
#include <QRect>
#include <QRectF>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <stop_token>
#include <utility>

#include "app/FileDialogFilter.h"
#include "app/FormDesign.h"
#include "app/SymbolContent.h"
#include "app/Twips.h"
#include "app/WindowPlacement.h"
#include "decoder/DecodeError.h"
#include "picture/DocumentReading.h"
#include "picture/PictureError.h"
#include "picture/QtPicture.h"

namespace velmira::app {

namespace {

const QString kCaptionSuffix = QStringLiteral(" - KRV Velmira");
const QString kClipboardName = QStringLiteral("<ｸﾘｯﾌﾟﾎﾞｰﾄﾞ>");
const QString kWelcome = QStringLiteral("ようこそ　『Ｖｅｌｍｉｒａ』へ");
const QString kCrLf = QStringLiteral("\r\n");

const QString kOpenTitle = QStringLiteral("ＱＲコード画像ファイルを開く");
// The three designed entries, then PNG, the format of most QR Code generators, one entry
// for every format the program reads, and the two kinds of document, PDF and SVG. The entries
// only filter the listing.
const QString kOpenFilter = QStringLiteral(
    "BMPﾌｧｲﾙ(*.bmp)|*.bmp|JPEGﾌｧｲﾙ(*.jpg)|*.jpg|GIFﾌｧｲﾙ(*.gif)|*.gif|PNGﾌｧｲﾙ(*.png)|*.png|"
    "画像ﾌｧｲﾙ(*.bmp;*.png;*.jpg;*.gif;*.webp;*.tif;*.pdf;*.svg)|"
    "*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.webp;*.tif;*.tiff;*.pdf;*.svg|"
    "PDFﾌｧｲﾙ(*.pdf)|*.pdf|SVGﾌｧｲﾙ(*.svg)|*.svg|");

const QString kNoBitmapText = QStringLiteral("クリップボードに画像がありません");
const QString kNoBitmapTitle = QStringLiteral("画像なし");
const QString kFailureTitle = QStringLiteral("エラー");
const QString kPictureFailed = QStringLiteral("画像を読み込めませんでした");
const QString kMissingFile = QStringLiteral("ファイル「%1」が見つかりません。");
const QString kAnalysisFailed = QStringLiteral("QRコードを解析できませんでした");
const QString kScreenName = QStringLiteral("<画面>");
const QString kNoSymbolOnScreenText = QStringLiteral("画面にＱＲコードが見つかりませんでした。");
const QString kNoSymbolOnScreenTitle = QStringLiteral("ＱＲコードなし");
const QString kCaptureFailedTitle = QStringLiteral("画面を取り込めません");
const QString kDamagedTitle = QStringLiteral("読み取り注意");
const QString kDamagedText = QStringLiteral(
    "読み取った文字列は誤り訂正符号と一致しません。内容が正しくない可能性があります。");
const QString kCorrectionHint =
    QStringLiteral("「誤り訂正を行う」にすると正しく読める可能性があります。");
// The texts of several symbols stand apart by one empty line.
const QString kSymbolSeparator = QStringLiteral("\r\n\r\n");
// A document's texts in the full profile, each after its page.
const QString kPageLabel = QStringLiteral("%1ページ: ");
// A part of a Structured Append message, read in the full profile, after its place in it.
const QString kSequenceLabel = QStringLiteral("%1/%2: ");
// A symbol part of which lies past the picture's edge, read because correction restored it.
const QString kCutByEdgeLabel = QStringLiteral("画像の端で切れています: ");
// A document is read away from the windows, for a minute at most: a page that its renderer
// never finishes must not hold the program.
const QString kReadingDocument = QStringLiteral("「%1」を読み取り中…");
// The pages that hold symbols kept to step through, the first always and the others while
// their pictures fit in this many bytes (about 20 A4 pages at 150 dpi); the rows of a page
// beyond them still show.
constexpr qsizetype kPageBytesKept = 192 * 1024 * 1024;
// The main window's title for a document's page: its file's name, the page and the count.
const QString kPageCaption = QStringLiteral("%1 %2/%3ページ");
const QString kDocumentTimedOut =
    QStringLiteral("「%1」の読み取りが%2秒を過ぎても終わらないため、中止しました。");
constexpr std::chrono::seconds kDocumentTimeLimit{60};
// The dialog starts on the entry of every picture the program reads.
const QString kInitialFilterLabel = QStringLiteral("画像ﾌｧｲﾙ");
// What a capture shows round its symbols: their quiet zone, and a little of what is round it.
constexpr double kCaptureMarginModules = 6;

const QString kVersionTitle = QStringLiteral("バージョン情報");
const QString kVersionWord = QStringLiteral("バージョン");

// The list of reads under the text box, the selected read's details and buttons included, and
// the gap above it.
constexpr int kReadListHeight = 3300;
constexpr int kReadListGap = 120;
const QString kIntactState = QStringLiteral("正常");
const QString kCorrectedState = QStringLiteral("訂正済み (%1)");
const QString kUnverifiedState = QStringLiteral("注意");

// FormQRImage stands this far to the right of the main window.
constexpr int kImageWindowGap = 100;

// A symbol's text as the text box shows it: a part of a Structured Append message after its
// place, as "3/5: ", and a symbol the picture's edge cuts after a note that says so.
QString SymbolText(const decoder::SymbolRead& read) {
    QString text = QString::fromStdString(read.DecodedText);
    if (read.CutByEdge) text = kCutByEdgeLabel + text;
    if (!read.Append) return text;
    return kSequenceLabel.arg(read.Append->Index).arg(read.Append->Count) + text;
}

// A read's state as its row shows it: intact, corrected with the number of codewords mended,
// or not verified (`unverified`: read only under the warning that it may be wrong).
QString StateText(const decoder::SymbolRead& read, bool unverified) {
    if (unverified) return kUnverifiedState;
    switch (read.State) {
        case decoder::ReadState::Intact:
            return kIntactState;
        case decoder::ReadState::Corrected:
            return kCorrectedState.arg(read.Integrity.Corrected);
        case decoder::ReadState::Damaged:
            break;
    }
    return kUnverifiedState;
}

// A text on one line: each line break, CR LF or alone, becomes one space.
QString OnOneLine(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// What a row shows of a text: the text on one line, but for a login's secret, which the row
// keeps out of sight (a Wi-Fi password, a one-time password's key); copying still gives the
// whole text.
QString RowLine(std::string_view text, const QString& line) {
    switch (KindOf(text)) {
        case ContentKind::Wifi:
            if (const auto wifi = ParseWifi(text)) {
                QString shown = QStringLiteral("Wi-Fi: ") + QString::fromStdString(wifi->ssid);
                if (!wifi->security.empty())
                    shown += QStringLiteral(" (") + QString::fromStdString(wifi->security) + u')';
                return shown;
            }
            break;
        case ContentKind::OneTimePassword:
            if (const auto key = ParseOneTimePassword(text))
                return QStringLiteral("otpauth: ") + QString::fromStdString(key->label);
            break;
        default:
            break;
    }
    return line;
}

// Bytes that are no text, as the row shows them: the symbol's data in hex, the first 48 bytes.
QString HexLine(const decoder::SymbolRead& read) {
    constexpr std::size_t kShownBytes = 48;
    std::string bytes;
    for (const decoder::SegmentRecord& segment : read.Segments)
        bytes += segment.Bytes;
    QString line;
    for (std::size_t k = 0; k < bytes.size() && k < kShownBytes; ++k) {
        if (k > 0) line += u' ';
        line += QStringLiteral("%1").arg(static_cast<unsigned char>(bytes[k]), 2, 16, QChar(u'0'));
    }
    if (bytes.size() > kShownBytes) line += QStringLiteral(" …");
    return line.toUpper();
}

// The kind a row names: for a text beyond ASCII, with the encoding its byte data were read
// in, where that is not UTF-8.
QString KindText(const decoder::SymbolRead& read, std::string_view utf8, ContentKind kind) {
    QString text = QString::fromUtf8(ContentKindLabel(kind));
    if (kind == ContentKind::Binary ||
        std::ranges::all_of(utf8, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        return text;
    }
    if (const auto name = read.BytesReadIn.Name(); name && *name != "utf-8") {
        text += QStringLiteral(" (") +
                QString::fromUtf8(name->data(), static_cast<qsizetype>(name->size())) + u')';
    }
    return text;
}

// Anything that the decoder raised, told apart from the failures of pictures and files.
class AnalysisFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What a document read away from the windows owns. The read may outlive the command that
// started it, cancelled while a page is being drawn, so it shares nothing with the window but
// the platform, which the program keeps until every read has ended. The document is opened,
// drawn and closed on the read's thread.
struct DocumentJob {
    decoder::QuietMessageBox Messages;  // no box can come from the read's thread
    decoder::ModuleAnalyzeImage Decoder{Messages};
    library::Reader Reader{Decoder};
    library::ReadOutcome Read;
    struct Page {
        int Number = 0;  // from 1
        QImage Picture;
        std::vector<decoder::SymbolCorners> Outlines;
    };
    std::vector<Page> Pages;  // that hold symbols, as many as kPageBytesKept allows
    qsizetype PageBytes = 0;
    int PageCount = 0;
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
                   const TemporaryFiles& files, ProgramFacts facts, QSettings* settings)
    : platform_(platform),
      qrImage_(qrImage),
      decoder_(decoder),
      reader_(decoder),
      files_(files),
      facts_(std::move(facts)),
      settings_(settings) {
    qrImage_.OnOutlineChosen([this](std::size_t outline) {
        // A document's page numbers its outlines on from the rows of the pages before it.
        const std::size_t row =
            outline + (documentPages_.empty() ? 0 : documentPages_[shownPage_].FirstRow);
        ReadSelected(row);
        if (selectedRead_ == row) platform_.SelectReadRow(row);
    });
}

// While a document is read, the window stays live, but a command that would read waits for
// nothing: it is refused.
template <typename Command>
void FormMain::RunCommand(Command command) {
    if (readingDocument_) return;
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

    if (settings_ != nullptr) reading_ = LoadReadingSettings(*settings_);
    qrImage_.KeepCaptionWhole(!IsDesignedProfile(reading_));
    qrImage_.LabelNumbers(!IsDesignedProfile(reading_));
    qrImage_.Form_Load();
    platform_.SetText(kWelcome + kCrLf + kCrLf + facts_.Maker);
}

void FormMain::Form_Resize() {
    const int marginWidth = initialWidth_ - initialTextWidth_;
    const int marginHeight =
        initialHeight_ - initialTextHeight_ + (readListShown_ ? kReadListGap + kReadListHeight : 0);
    const TwipsRect window = platform_.Geometry(WindowId::FormMain);
    TwipsSize text = platform_.TextBoxSize();
    // A window narrower (or lower) than its margin leaves the box as it last was.
    if (window.Width > marginWidth) text.Width = window.Width - marginWidth;
    if (window.Height > marginHeight) text.Height = window.Height - marginHeight;
    platform_.ResizeTextBox(text.Width, text.Height);
    if (readListShown_) platform_.PlaceReadList(ReadListPlace());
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
        HideReadList();
        platform_.ShowMessageBox(kNoBitmapText, kNoBitmapTitle, MessageIcon::Warning);
    });
}

void FormMain::MnOpen() {
    RunCommand([this] {
        const std::vector<FileFilter> filters = ParseFilterText(kOpenFilter);
        const auto initial = std::find_if(filters.begin(), filters.end(), [](const FileFilter& f) {
            return f.Label.startsWith(kInitialFilterLabel);
        });
        const auto path = platform_.OpenFileName(
            kOpenTitle, filters,
            initial == filters.end() ? 0 : static_cast<std::size_t>(initial - filters.begin()));
        // A cancelled dialog leaves everything as it was.
        if (!path) return;
        // Whichever entry was chosen, or a name typed by hand: any picture the program reads.
        OpenFile(*path, PictureFormats::AnyReadable);
    });
}

void FormMain::OpenDroppedFile(const QString& path) {
    RunCommand([this, &path] { OpenFile(path, PictureFormats::AnyReadable); });
}

void FormMain::OpenStartFile(const QString& path) {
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

void FormMain::MnWholePicture(bool on) {
    ReadingSettings reading = reading_;
    reading.WholePicture = on;
    SetReading(reading);
}

void FormMain::MnCorrect(bool on) {
    ReadingSettings reading = reading_;
    SetCorrection(reading, on);
    SetReading(reading);
}

void FormMain::MnCharacterSet(CharacterSet set) {
    ReadingSettings reading = reading_;
    reading.Bytes = set;
    SetReading(reading);
}

void FormMain::SetReading(const ReadingSettings& reading) {
    reading_ = reading;
    if (IsDesignedProfile(reading_)) HideReadList();
    qrImage_.KeepCaptionWhole(!IsDesignedProfile(reading_));
    qrImage_.LabelNumbers(!IsDesignedProfile(reading_));
    if (settings_ != nullptr) SaveReadingSettings(*settings_, reading_);
}

// The program's windows must not be read: both go while the screens are captured and come
// back as they were, whatever the capture gives.
void FormMain::MnReadScreen() {
    ReadScreen(false);
}

void FormMain::MnReadScreenPart() {
    ReadScreen(true);
}

void FormMain::ReadScreen(bool chosenPart) {
    RunCommand([this, chosenPart] {
        const bool imageShown = qrImage_.IsShown();
        qrImage_.Hide();
        platform_.HideWindow(WindowId::FormMain);
        const auto showAgain = [&] {
            platform_.ShowWindow(WindowId::FormMain);
            if (imageShown) qrImage_.Show();
        };
        QString failure;
        std::optional<QImage> capture;
        try {
            capture = chosenPart ? platform_.CaptureScreenPart(failure)
                                 : platform_.CaptureScreen(failure);
        } catch (...) {
            showAgain();
            throw;
        }
        showAgain();
        if (!capture && chosenPart && failure.isEmpty()) return;  // the user cancelled
        if (!capture) {
            platform_.ShowMessageBox(failure, kCaptureFailedTitle, MessageIcon::Warning);
            return;
        }

        // Every symbol anywhere on the screens: the full profile, whatever the window reads
        // pictures with, with the user's correction and character set, in the capture's
        // 24-bit BMP.
        library::ReadRequest request = RequestFor(reading_);
        const decoder::ReadOptions full = decoder::ReadOptions::Full();
        request.Locator = decoder::ReadOptions::Locate::Anywhere;
        request.FollowEci = full.Text.FollowEci;
        request.ReadHanzi = full.Text.ReadHanzi;
        const std::vector<std::uint8_t> bmp = picture::EncodeBmp24(*capture);
        std::int16_t result = decoder::kResultRejected;
        try {
            result = ReadThroughEntry(request, [&] { return reader_.ReadBitmap(bmp, request); });
        } catch (const AnalysisFailure&) {
            result = decoder::kResultRejected;
        }
        const std::vector<decoder::SymbolRead>& reads = decoder_.Reading().Reads;
        if (result == decoder::kResultRejected || reads.empty()) {
            platform_.ShowMessageBox(kNoSymbolOnScreenText, kNoSymbolOnScreenTitle,
                                     MessageIcon::Warning);
            return;
        }

        // The part of the capture that holds the symbols, with room round them.
        QRectF held;
        double pitch = 0;
        for (const decoder::SymbolRead& read : reads) {
            for (const decoder::PicturePoint& corner : read.Corners)
                held |= QRectF(corner.X, corner.Y, 1, 1);
            pitch = std::max({pitch, read.ModulePitchX, read.ModulePitchY});
        }
        const double margin = kCaptureMarginModules * std::max(pitch, 1.0);
        const QRect part = held.adjusted(-margin, -margin, margin, margin)
                               .toAlignedRect()
                               .intersected(capture->rect());
        platform_.SetCaption(WindowId::FormMain, kScreenName + kCaptionSuffix);
        ShowImage(capture->copy(part));
        ShowReads(QPointF(part.topLeft()));
    });
}

void FormMain::ReportFailure(const QString& text) {
    qrImage_.Hide();
    platform_.SetText({});
    HideReadList();
    platform_.ShowMessageBox(text, kFailureTitle, MessageIcon::Warning);
}

void FormMain::OpenFile(const QString& path, PictureFormats formats) {
    platform_.SetCaption(WindowId::FormMain, FileNameOf(path) + kCaptionSuffix);
    if (!platform_.FileExists(path)) {
        ReportFailure(kMissingFile.arg(path));
        return;
    }
    if (formats == PictureFormats::AnyReadable && platform_.HoldsDocument(path)) {
        ShowDocument(path);
        return;
    }
    LoadImageFile(path, formats);
}

// Every page is read, away from the windows; the first page that holds a symbol is shown (in
// the designed profile as the clipboard's picture too) with its symbols outlined, and the
// text box holds every symbol of every page in page order, in the full profile each after its
// page. A cancelled read leaves the window empty; one past the time limit says so.
void FormMain::ShowDocument(const QString& path) {
    qrImage_.Hide();
    platform_.SetText({});
    ClearReadRows();
    // The menu may change while the document is read; what it said at the start holds.
    library::ReadRequest request = RequestFor(reading_);
    const bool designed = IsDesignedProfile(reading_);
    readCorrected_ = request.Correct.value_or(false);
    correctionFailed_ = false;
    const auto job = std::make_shared<DocumentJob>();
    const auto read = [job, &platform = platform_, path, request](std::stop_token stop) mutable {
        // Opened here, a document that poppler takes long to open holds no window either; one
        // that cannot be opened is a picture that cannot be loaded.
        const std::unique_ptr<picture::PageDocument> document = platform.LoadDocument(path);
        if (!document) throw picture::PictureError("no longer a document: " + path.toStdString());
        request.Stop = [stop] { return stop.stop_requested(); };
        job->PageCount = document->PageCount();
        request.PageRead = [&job = *job](const picture::DocumentPage& page) {
            const qsizetype bytes = page.Picture.sizeInBytes();
            if (!job.Pages.empty() && job.PageBytes + bytes > kPageBytesKept) return;
            job.PageBytes += bytes;
            DocumentJob::Page& kept = job.Pages.emplace_back();
            kept.Number = page.Page;
            kept.Picture = page.Picture;
            for (const decoder::SymbolRead& symbol : page.Symbols)
                kept.Outlines.push_back(symbol.Corners);
        };
        try {
            job->Read = job->Reader.ReadDocument(*document, request);
        } catch (const std::exception& error) {
            throw AnalysisFailure(error.what());
        }
        switch (job->Read.End) {
            case library::ReadEnd::Stopped:
                throw AnalysisFailure(picture::ReadStopped().what());
            case library::ReadEnd::DecodeFailed:
                throw AnalysisFailure(job->Read.Decoding->what());
            case library::ReadEnd::Unreadable:
                // No page could be drawn: a document without a symbol. The document itself
                // refused is its error.
                if (job->Read.PictureNumber == 0) throw AnalysisFailure(job->Read.Picture->what());
                break;
            case library::ReadEnd::Read:
            case library::ReadEnd::Rejected:
            case library::ReadEnd::NoneRead:
                break;
        }
    };
    readingDocument_ = true;
    WorkEnd end = WorkEnd::Cancelled;
    try {
        end = platform_.RunAwayFromWindows(kReadingDocument.arg(FileNameOf(path)),
                                           kDocumentTimeLimit, read);
    } catch (...) {
        readingDocument_ = false;
        throw;
    }
    readingDocument_ = false;
    if (ending_ || end == WorkEnd::Cancelled) return;
    if (end == WorkEnd::TimedOut) {
        ReportFailure(kDocumentTimedOut.arg(path).arg(kDocumentTimeLimit.count()));
        return;
    }

    if (job->Read.Reads.empty() || job->Pages.empty()) {
        throw AnalysisFailure("no symbol in the document");
    }
    const QImage& first = job->Pages.front().Picture;
    if (designed) platform_.SetClipboardBitmap(first);
    ShowImage(first);
    QStringList texts;
    std::vector<decoder::SymbolRead> symbols;
    std::vector<std::pair<const decoder::SymbolRead*, int>> rows;
    for (const library::PlacedRead& s : job->Read.Reads) {
        const QString text = SymbolText(s.Read);
        texts << (designed ? text : kPageLabel.arg(s.Page) + text);
        symbols.push_back(s.Read);
        rows.emplace_back(&s.Read, s.Page);
    }
    platform_.SetText(texts.join(kSymbolSeparator));
    ShowReadRows(rows, false);
    ShowWholeText();
    if (designed) {
        OutlineShownSymbols(job->Pages.front().Outlines);
    } else {
        documentName_ = FileNameOf(path);
        documentPageCount_ = job->PageCount;
        for (DocumentJob::Page& page : job->Pages) {
            std::size_t firstRow = 0;
            while (firstRow < job->Read.Reads.size() &&
                   job->Read.Reads[firstRow].Page < page.Number)
                ++firstRow;
            documentPages_.push_back(
                {page.Number, std::move(page.Picture), std::move(page.Outlines), firstRow});
        }
        ShowDocumentPage(0, false);
    }
    WarnOfDamage(symbols);
}

void FormMain::ShowDocumentPage(std::size_t index, bool turn) {
    if (index >= documentPages_.size()) return;
    shownPage_ = index;
    const ShownPage& page = documentPages_[index];
    platform_.SetCaption(WindowId::FormMain, kPageCaption.arg(documentName_)
                                                     .arg(page.Page)
                                                     .arg(std::max(documentPageCount_, page.Page)) +
                                                 kCaptionSuffix);
    if (turn) {
        qrImage_.SetPicture(page.Picture);
        const TwipsRect place =
            PlaceBesideMainWindow(platform_.Geometry(WindowId::FormMain), qrImage_.FittedSize(),
                                  platform_.AvailableArea(WindowId::FormMain), kImageWindowGap);
        qrImage_.Place(place.Left, place.Top);
        qrImage_.ReSize_of_QRCode();
        qrImage_.Show();
    }
    outlines_ = page.Outlines;
    std::optional<std::size_t> strong;
    if (selectedRead_ && *selectedRead_ >= page.FirstRow &&
        *selectedRead_ - page.FirstRow < outlines_.size()) {
        strong = *selectedRead_ - page.FirstRow;
    }
    qrImage_.ClearLines();
    qrImage_.OutlineSymbols(outlines_, strong, static_cast<int>(page.FirstRow) + 1);
    platform_.SetPageButtons(documentPages_.size() > 1, index > 0,
                             index + 1 < documentPages_.size());
}

void FormMain::ForgetDocumentPages() {
    if (documentPages_.empty()) return;
    documentPages_.clear();
    shownPage_ = 0;
    platform_.SetPageButtons(false, false, false);
}

std::optional<std::size_t> FormMain::PageIndexOfRow(std::size_t row) const {
    for (std::size_t k = 0; k < documentPages_.size(); ++k) {
        const ShownPage& page = documentPages_[k];
        if (row >= page.FirstRow && row - page.FirstRow < page.Outlines.size()) return k;
    }
    return std::nullopt;
}

void FormMain::MnPreviousPage() {
    if (shownPage_ == 0 || documentPages_.empty()) return;
    RunCommand([this] { ShowDocumentPage(shownPage_ - 1); });
}

void FormMain::MnNextPage() {
    if (shownPage_ + 1 >= documentPages_.size()) return;
    RunCommand([this] { ShowDocumentPage(shownPage_ + 1); });
}

// In the designed profile an opened file reaches the decoder through the clipboard, exactly
// as an imported bitmap does, and stays on the clipboard afterwards; the full profile reads
// it as it is and leaves the user's clipboard alone.
void FormMain::LoadImageFile(const QString& path, PictureFormats formats) {
    const QImage picture = platform_.LoadPicture(path, formats);
    if (!IsDesignedProfile(reading_)) {
        ShowImage(picture);
        AnalyzeShownImage();
        return;
    }
    platform_.SetPicture(PictureBoxId::FormMainPicture1, picture);
    const QString converted = files_.ConvertedPicture();
    platform_.SavePicture(platform_.Picture(PictureBoxId::FormMainPicture1), converted);
    platform_.SetClipboardBitmap(platform_.LoadPicture(converted, PictureFormats::BmpJpegGif));
    platform_.RemoveFile(converted);
    ShowClipboardImage();
}

void FormMain::ShowClipboardImage() {
    qrImage_.Hide();
    platform_.SetText({});
    ShowImage(platform_.ClipboardBitmap());
    AnalyzeShownImage();
}

void FormMain::ShowImage(const QImage& picture) {
    qrImage_.Hide();
    platform_.SetText({});
    ClearReadRows();
    qrImage_.SetPicture(picture);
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
}

void FormMain::AnalyzeShownImage() {
    // The full profile reads the shown picture's pixels through the reading entry; the
    // designed reading, the 24-bit BMP file of it that it was designed for.
    if (!IsDesignedProfile(reading_)) {
        ShowReadResult(ReadShownPicture(qrImage_.Picture()));
        return;
    }
    const QString shown = files_.ShownPicture();
    platform_.SavePicture(qrImage_.Picture(), shown);
    ShowReadResult(AnalyzeImage(shown, ReadOptionsFor(reading_)));
    platform_.RemoveFile(shown);
}

void FormMain::ShowReadResult(std::int16_t result) {
    // 0 follows a size rejection, which the decoder has already reported; read as designed
    // only, for the whole picture searched finds no symbol in such a box and raises it.
    if (result == decoder::kResultRejected) {
        platform_.SetText({});
        HideReadList();
    } else {
        ShowReads({});
    }
}

std::int16_t FormMain::ReadShownPicture(const QImage& picture) {
    const library::ReadRequest request = RequestFor(reading_);
    return ReadThroughEntry(request, [&] { return reader_.ReadPicture(picture, request); });
}

std::int16_t FormMain::ReadThroughEntry(const library::ReadRequest& request,
                                        const std::function<library::ReadOutcome()>& reading) {
    readCorrected_ = false;
    correctionFailed_ = false;
    library::ReadOutcome read;
    try {
        read = reading();
    } catch (const std::exception& error) {
        throw AnalysisFailure(error.what());
    }
    switch (read.End) {
        case library::ReadEnd::Read:
        case library::ReadEnd::Rejected:
            correctionFailed_ = read.CorrectionFailed;
            readCorrected_ = request.Correct.value_or(false) && !read.CorrectionFailed;
            return read.Result;
        case library::ReadEnd::DecodeFailed:
            // Shown by ShowReads, under its warning.
            if (read.Unverified) return decoder::kResultDecoded;
            throw AnalysisFailure(read.Decoding->what());
        case library::ReadEnd::Unreadable:
            throw AnalysisFailure(read.Picture->what());
        case library::ReadEnd::Stopped:
        case library::ReadEnd::NoneRead:
            break;
    }
    throw AnalysisFailure("the picture was not read");
}

// The text of each symbol in reading order and, where the whole picture was searched, the
// place of each on the shown picture, whose top left is at `offset` in the picture read.
void FormMain::ShowReads(QPointF offset) {
    const std::vector<decoder::SymbolRead>& reads = decoder_.Reading().Reads;
    if (reads.empty() && decoder_.Reading().Unverified) {
        ShowUnverified(*decoder_.Reading().Unverified, offset);
        return;
    }
    if (reads.empty()) {
        platform_.SetText(QString::fromStdString(decoder_.DecodedText()));
    } else {
        QStringList texts;
        std::vector<std::pair<const decoder::SymbolRead*, int>> rows;
        for (const decoder::SymbolRead& read : reads) {
            texts << SymbolText(read);
            rows.emplace_back(&read, 0);
        }
        platform_.SetText(texts.join(kSymbolSeparator));
        ShowReadRows(rows, false);
    }
    ShowWholeText();
    if (decoder_.Options().Locator != decoder::ReadOptions::Locate::Exact) {
        std::vector<decoder::SymbolCorners> outlines;
        for (const decoder::SymbolRead& read : reads) {
            decoder::SymbolCorners corners = read.Corners;
            for (decoder::PicturePoint& corner : corners) {
                corner.X -= offset.x();
                corner.Y -= offset.y();
            }
            outlines.push_back(corners);
        }
        OutlineShownSymbols(std::move(outlines));
    }
    WarnOfDamage(reads);
}

// In the full profile the main window grows, up to half the screen, until the text box shows
// every text read, and the picture window goes beside it again; the designed reading keeps
// the designed size.
void FormMain::ShowWholeText() {
    if (IsDesignedProfile(reading_)) return;
    const TwipsRect main = platform_.Geometry(WindowId::FormMain);
    const TwipsRect area = platform_.AvailableArea(WindowId::FormMain);
    const TwipsRect grown =
        GrownForText(main, platform_.TextBoxSize().Height, platform_.TextHeight(), area);
    if (grown == main) return;
    platform_.ResizeWindow(WindowId::FormMain, grown.Width, grown.Height);
    if (grown.Top != main.Top) platform_.MoveWindow(WindowId::FormMain, grown.Left, grown.Top);
    if (!qrImage_.IsShown()) return;
    const TwipsRect place =
        PlaceBesideMainWindow(grown, qrImage_.FittedSize(), area, kImageWindowGap);
    qrImage_.Place(place.Left, place.Top);
}

// A symbol whose codewords disagree with its own error correction may show a wrong text; the
// text stays, and the user is told, unless correction has mended it.
void FormMain::WarnOfDamage(const std::vector<decoder::SymbolRead>& reads) {
    if (readCorrected_) return;
    bool damaged = false;
    bool correctable = false;
    for (const decoder::SymbolRead& read : reads) {
        if (!read.Integrity.Checked || read.Integrity.Intact) continue;
        damaged = true;
        correctable = correctable || read.Integrity.Correctable;
    }
    if (!damaged) return;
    QString text = kDamagedText;
    if (correctable && !correctionFailed_) text += u'\n' + kCorrectionHint;
    platform_.ShowMessageBox(text, kDamagedTitle, MessageIcon::Warning);
}

// A symbol damaged beyond correction (or, with correction off, damaged) whose codewords as
// sampled decode: its text is shown only under the warning that it may be wrong.
void FormMain::ShowUnverified(const decoder::SymbolRead& read, QPointF offset) {
    platform_.SetText(QString::fromStdString(read.UnverifiedText));
    ShowReadRows({{&read, 0}}, true);
    ShowWholeText();
    decoder::SymbolCorners corners = read.Corners;
    for (decoder::PicturePoint& corner : corners) {
        corner.X -= offset.x();
        corner.Y -= offset.y();
    }
    OutlineShownSymbols({corners});
    QString text = kDamagedText;
    if (!decoder_.Options().Correct && read.Integrity.Correctable) {
        text += u'\n' + kCorrectionHint;
    }
    platform_.ShowMessageBox(text, kDamagedTitle, MessageIcon::Warning);
}

void FormMain::ShowReadRows(const std::vector<std::pair<const decoder::SymbolRead*, int>>& reads,
                            bool unverified) {
    if (IsDesignedProfile(reading_)) return;
    std::vector<ReadRow> rows;
    readTexts_.clear();
    readLines_.clear();
    selectedRead_.reset();
    for (const auto& [read, page] : reads) {
        const std::string& text = unverified ? read->UnverifiedText : read->DecodedText;
        readTexts_.push_back(QString::fromStdString(text));
        readLines_.push_back(OnOneLine(readTexts_.back()));
        const ContentKind kind = KindOf(text);
        rows.push_back(
            {static_cast<int>(rows.size()) + 1, page, StateText(*read, unverified),
             KindText(*read, text, kind),
             kind == ContentKind::Binary ? HexLine(*read) : RowLine(text, readLines_.back())});
    }
    platform_.SetReadRows(rows);
    if (readListShown_) return;
    // The text box keeps its size; the window grows by the list below it.
    readListShown_ = true;
    const TwipsRect main = platform_.Geometry(WindowId::FormMain);
    platform_.ResizeWindow(WindowId::FormMain, main.Width,
                           main.Height + kReadListGap + kReadListHeight);
    platform_.PlaceReadList(ReadListPlace());
}

void FormMain::ClearReadRows() {
    ForgetDocumentPages();
    readTexts_.clear();
    readLines_.clear();
    outlines_.clear();
    selectedRead_.reset();
    if (readListShown_) platform_.SetReadRows({});
}

void FormMain::HideReadList() {
    ClearReadRows();
    if (!readListShown_) return;
    readListShown_ = false;
    platform_.PlaceReadList(std::nullopt);
    const TwipsRect main = platform_.Geometry(WindowId::FormMain);
    platform_.ResizeWindow(WindowId::FormMain, main.Width,
                           main.Height - kReadListGap - kReadListHeight);
}

TwipsRect FormMain::ReadListPlace() const {
    const TwipsSize text = platform_.TextBoxSize();
    return {design::kTextOrgString.Left, design::kTextOrgString.Top + text.Height + kReadListGap,
            text.Width, kReadListHeight};
}

void FormMain::OutlineShownSymbols(std::vector<decoder::SymbolCorners> outlines) {
    outlines_ = std::move(outlines);
    qrImage_.OutlineSymbols(outlines_);
}

void FormMain::MnCopyRead() {
    if (!selectedRead_ || *selectedRead_ >= readTexts_.size()) return;
    RunCommand([this] { platform_.SetClipboardText(readTexts_[*selectedRead_]); });
}

void FormMain::MnCopyAllReads() {
    if (readLines_.empty()) return;
    RunCommand([this] {
        QStringList lines(readLines_.begin(), readLines_.end());
        platform_.SetClipboardText(lines.join(u'\n'));
    });
}

// The outlines are drawn again, the selected one wide; any line the user drew goes with them.
void FormMain::ReadSelected(std::size_t row) {
    if (row >= readTexts_.size() || selectedRead_ == row) return;
    selectedRead_ = row;
    if (!documentPages_.empty()) {
        if (const auto index = PageIndexOfRow(row)) ShowDocumentPage(*index, *index != shownPage_);
        return;
    }
    if (outlines_.empty() || !qrImage_.IsShown()) return;
    qrImage_.ClearLines();
    qrImage_.OutlineSymbols(outlines_, row);
}

std::optional<QString> FormMain::SelectedReadText() const {
    if (!selectedRead_ || *selectedRead_ >= readTexts_.size()) return std::nullopt;
    return readTexts_[*selectedRead_];
}

std::int16_t FormMain::AnalyzeImage(const QString& path, const decoder::ReadOptions& options) {
    const std::string name = QFile::encodeName(path).toStdString();
    readCorrected_ = false;
    correctionFailed_ = false;
    decoder_.SetOptions(options);
    try {
        const std::int16_t result = decoder_.AnalyzeImage(name);
        readCorrected_ = options.Correct;
        return result;
    } catch (const decoder::DecodeError& error) {
        if (!options.Correct || error.Kind() != decoder::DecodeErrorKind::Damaged) {
            throw AnalysisFailure(error.what());
        }
    } catch (const std::exception& error) {
        throw AnalysisFailure(error.what());
    }
    // Beyond correction: the symbol as it reads without, and a warning that it is damaged.
    decoder::ReadOptions uncorrected = options;
    uncorrected.Correct = false;
    decoder_.SetOptions(uncorrected);
    correctionFailed_ = true;
    try {
        return decoder_.AnalyzeImage(name);
    } catch (const std::exception& error) {
        throw AnalysisFailure(error.what());
    }
}

void FormMain::EndProgram() {
    ending_ = true;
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

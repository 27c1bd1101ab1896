#pragma once

#include <QPointF>
#include <QSettings>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/FormQRImage.h"
#include "app/Platform.h"
#include "app/ProgramFacts.h"
#include "app/ReadingSettings.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "library/Reading.h"
#include "picture/PageDocument.h"

namespace velmira::app {

// The main window's commands. Every decode starts here: an opened file goes to FormQRImage
// (in the designed profile by way of the clipboard, as a bitmap), the clipboard's bitmap goes
// to FormQRImage, and FormQRImage's picture goes to the decoder as "temp_Velmira.bmp"; the
// decoded text lands in TextOrgString. A PDF or SVG document is read away from the windows.
//
// A command that fails (a missing file, a file that is not a picture, a picture that cannot be
// saved, a bitmap the decoder cannot read) hides FormQRImage, clears the text and says so in one
// warning box, so that a failure never looks like a symbol whose text is empty. The
// decoder's size rejections come with their own warning instead.
//
// How the decoder reads is the 読み取り menu's: the settings, kept in `settings` when one is
// given, load with the window and are saved at every change.
class FormMain {
public:
    FormMain(Platform& platform, FormQRImage& qrImage, decoder::ModuleAnalyzeImage& decoder,
             const TemporaryFiles& files, ProgramFacts facts, QSettings* settings = nullptr);

    // Records the sizes that Form_Resize keeps the margins of, after fitting the text box
    // into the client area, and loads the reading settings.
    void Form_Load();
    // Keeps the text box as far from the window's right and bottom edges as at load.
    void Form_Resize();
    void Form_Unload();

    void MnGetData();
    void MnOpen();
    void MnEnd();
    void MnVersion();

    // The 読み取り menu.
    void MnWholePicture(bool on);
    void MnCorrect(bool on);
    void MnCharacterSet(CharacterSet set);
    // Reads every symbol on the screens, the program's windows hidden meanwhile.
    void MnReadScreen();
    // Reads the symbols inside the part of the screens that the user drags round; cancelled,
    // it brings the windows back and reads nothing.
    void MnReadScreenPart();
    const ReadingSettings& Reading() const { return reading_; }

    // The list of reads, shown in the full profile once it has read a symbol. Copying puts
    // the selected row's text (or every row's, one line each) on the clipboard as plain text.
    void MnCopyRead();
    void MnCopyAllReads();
    // The user selected the row at `row`; its symbol's outline is drawn more strongly, on
    // its page where the rows are a document's.
    void ReadSelected(std::size_t row);
    // A document's pages that hold symbols, one after the other: the picture window shows
    // the page with its outlines and the main window's title says which it is.
    void MnPreviousPage();
    void MnNextPage();
    // The whole text of the selected row, for the actions on its content.
    std::optional<QString> SelectedReadText() const;

    // A file dropped on the window, or named on the command line, opens as MnOpen opens the
    // chosen one.
    void OpenDroppedFile(const QString& path);
    void OpenStartFile(const QString& path);

private:
    template <typename Command>
    void RunCommand(Command command);
    void ReportFailure(const QString& text);
    void OpenFile(const QString& path, PictureFormats formats);
    void LoadImageFile(const QString& path, PictureFormats formats);
    void ShowClipboardImage();
    void ShowImage(const QImage& picture);
    void AnalyzeShownImage();
    std::int16_t AnalyzeImage(const QString& path, const decoder::ReadOptions& options);
    // Reads the shown picture in the full profile through the reading entry, with the
    // correction retry it holds; throws AnalysisFailure as AnalyzeImage does.
    std::int16_t ReadShownPicture(const QImage& picture);
    // What `reading` (through the reading entry, as `request` asks) gave: AnalyzeImage's
    // result, or AnalysisFailure.
    std::int16_t ReadThroughEntry(const library::ReadRequest& request,
                                  const std::function<library::ReadOutcome()>& reading);
    // Shows the reads of the shown picture, AnalyzeImage's result `result`.
    void ShowReadResult(std::int16_t result);
    void ShowReads(QPointF offset);
    void ShowWholeText();
    void ShowUnverified(const decoder::SymbolRead& read, QPointF offset);
    void WarnOfDamage(const std::vector<decoder::SymbolRead>& reads);
    // The reads, each of a page from 1 or of no page (0), as the list's rows, in the full
    // profile only; the list shows under the text box, the window grown to hold it.
    void ShowReadRows(const std::vector<std::pair<const decoder::SymbolRead*, int>>& reads,
                      bool unverified);
    void ClearReadRows();
    void HideReadList();
    TwipsRect ReadListPlace() const;
    void OutlineShownSymbols(std::vector<decoder::SymbolCorners> outlines);
    void ShowDocument(const QString& path);
    void ReadScreen(bool chosenPart);
    // Shows the kept page at `index` in the picture window (turned to it where `turn`, else
    // already shown), its symbols outlined.
    void ShowDocumentPage(std::size_t index, bool turn = true);
    void ForgetDocumentPages();
    std::optional<std::size_t> PageIndexOfRow(std::size_t row) const;
    void SetReading(const ReadingSettings& reading);
    void EndProgram();

    Platform& platform_;
    FormQRImage& qrImage_;
    decoder::ModuleAnalyzeImage& decoder_;
    library::Reader reader_;  // over decoder_
    const TemporaryFiles& files_;
    ProgramFacts facts_;
    QSettings* settings_;
    ReadingSettings reading_;
    // The last read asked for correction and got it: what it shows is corrected.
    bool readCorrected_ = false;
    // The last read asked for correction, the symbol was beyond it, and the text shown is
    // the uncorrected read.
    bool correctionFailed_ = false;
    // A document is being read away from the windows.
    bool readingDocument_ = false;
    // The program is ending: a read that returns meanwhile shows nothing.
    bool ending_ = false;

    // The list of reads: whether it shows, and the whole text of each row.
    bool readListShown_ = false;
    std::vector<QString> readTexts_;
    std::vector<QString> readLines_;
    // The outlines shown on the picture, in the order of the rows, and the one drawn strongly.
    std::vector<decoder::SymbolCorners> outlines_;
    std::optional<std::size_t> selectedRead_;

    // A document's pages that hold symbols, as drawn for reading, in page order; the rows of
    // a page follow each other from `FirstRow`.
    struct ShownPage {
        int Page = 0;  // from 1
        QImage Picture;
        std::vector<decoder::SymbolCorners> Outlines;
        std::size_t FirstRow = 0;
    };
    std::vector<ShownPage> documentPages_;
    std::size_t shownPage_ = 0;
    QString documentName_;
    int documentPageCount_ = 0;

    // Sizes at load, in twips.
    std::int16_t initialWidth_ = 0;
    std::int16_t initialHeight_ = 0;
    std::int16_t initialTextWidth_ = 0;
    std::int16_t initialTextHeight_ = 0;
};

}  // namespace velmira::app

#pragma once

#include <QString>
#include <cstdint>

#include "app/FormQRImage.h"
#include "app/Platform.h"
#include "app/ProgramFacts.h"
#include "app/TemporaryFiles.h"
#include "decoder/ModuleAnalyzeImage.h"

namespace velmira::app {

// The main window's commands. Every decode starts here: an opened file goes to the clipboard
// as a bitmap, the clipboard's bitmap goes to FormQRImage, and FormQRImage's picture goes to
// the decoder as "temp_Velmira.bmp"; the decoded text lands in TextOrgString.
//
// A command that fails (a file that is not a picture, a picture that cannot be saved, a
// bitmap the decoder cannot read) hides FormQRImage, clears the text and says so in one
// warning box, so that a failure never looks like a symbol whose text is empty. The
// decoder's size rejections come with their own warning instead.
class FormMain {
public:
    FormMain(Platform& platform, FormQRImage& qrImage, decoder::ModuleAnalyzeImage& decoder,
             const TemporaryFiles& files, ProgramFacts facts);

    // Records the sizes that Form_Resize keeps the margins of, after fitting the text box
    // into the client area.
    void Form_Load();
    // Keeps the text box as far from the window's right and bottom edges as at load.
    void Form_Resize();
    void Form_Unload();

    void MnGetData();
    void MnOpen();
    void MnEnd();
    void MnVersion();

    // A file dropped on the window opens as MnOpen opens the chosen one.
    void OpenDroppedFile(const QString& path);

private:
    template <typename Command>
    void RunCommand(Command command);
    void ReportFailure(const QString& text);
    void OpenFile(const QString& path, PictureFormats formats);
    void LoadImageFile(const QString& path, PictureFormats formats);
    void ShowClipboardImage();
    void AnalyzeShownImage();
    std::int16_t AnalyzeImage(const QString& path);
    void EndProgram();

    Platform& platform_;
    FormQRImage& qrImage_;
    decoder::ModuleAnalyzeImage& decoder_;
    const TemporaryFiles& files_;
    ProgramFacts facts_;

    // Sizes at load, in twips.
    std::int16_t initialWidth_ = 0;
    std::int16_t initialHeight_ = 0;
    std::int16_t initialTextWidth_ = 0;
    std::int16_t initialTextHeight_ = 0;
};

}  // namespace velmira::app

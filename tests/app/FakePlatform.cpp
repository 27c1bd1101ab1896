#include "tests/app/FakePlatform.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "app/FormDesign.h"
#include "app/PictureFiles.h"
#include "picture/QtPicture.h"

namespace velmira::testing {

FakePlatform::FakePlatform() {
    windows_[WindowId::FormMain] = {false, design::kMainCaption.toString(), design::kMainWindow};
    windows_[WindowId::FormQRImage] = {false, design::kQRImageCaption.toString(),
                                       design::kQRImageWindow};
    TextBox = {design::kTextOrgString.Width, design::kTextOrgString.Height};
    boxSizes_[PictureBoxId::FormMainPicture1] = {design::kMainPicture1.Width,
                                                 design::kMainPicture1.Height};
    boxSizes_[PictureBoxId::FormQRImagePicture1] = {design::kQRImagePicture1.Width,
                                                    design::kQRImagePicture1.Height};
}

void FakePlatform::ShowWindow(WindowId window) {
    if (!Of(window).Visible) RaiseWindow(window);
    Of(window).Visible = true;
}

void FakePlatform::RaiseWindow(WindowId window) {
    std::erase(Stacking, window);
    Stacking.push_back(window);
}

void FakePlatform::MoveWindow(WindowId window, int left, int top) {
    Of(window).Rect.Left = left;
    Of(window).Rect.Top = top;
}

void FakePlatform::ResizeWindow(WindowId window, int width, int height) {
    Of(window).Rect.Width = width;
    Of(window).Rect.Height = height;
}

TwipsSize FakePlatform::ClientSize(WindowId window) const {
    const TwipsRect& rect = windows_.at(window).Rect;
    if (window != WindowId::FormMain) return {rect.Width, rect.Height};
    return {rect.Width - FrameAndMenuBar.Width, rect.Height - FrameAndMenuBar.Height};
}

void FakePlatform::EndProgram() {
    for (auto& [id, window] : windows_)
        window.Visible = false;
    Ended = true;
}

QImage FakePlatform::LoadPicture(const QString& path, PictureFormats formats) {
    return LoadPictureFile(path, formats);
}

std::unique_ptr<picture::PageDocument> FakePlatform::LoadDocument(const QString& path) {
    return LoadDocumentFile(path);
}

void FakePlatform::SavePicture(const QImage& picture, const QString& path) {
    picture::SaveBmp24(picture, path);
}

void FakePlatform::SetPicture(PictureBoxId box, const QImage& picture) {
    pictures_[box] = picture;
    boxSizes_[box] = {picture.width() * 15, picture.height() * 15};
}

QImage FakePlatform::Picture(PictureBoxId box) const {
    const auto found = pictures_.find(box);
    return found == pictures_.end() ? QImage() : found->second;
}

TwipsSize FakePlatform::PictureBoxSize(PictureBoxId box) const {
    return boxSizes_.at(box);
}

void FakePlatform::ShowPictureScaled(PictureBoxId box, int width, int height) {
    boxSizes_[box] = {width, height};
}

void FakePlatform::DrawLine(PictureBoxId box, double x1, double y1, double x2, double y2,
                            QRgb colour) {
    Lines.push_back({box, x1, y1, x2, y2, colour});
}

void FakePlatform::SetClipboardText(const QString& text) {
    if (ClipboardSetFails) throw PlatformError("the clipboard cannot be opened");
    ClipboardPicture.reset();
    ClipboardText = text;
}

QImage FakePlatform::ClipboardBitmap() const {
    if (!ClipboardPicture) throw PlatformError("no bitmap on the clipboard");
    return *ClipboardPicture;
}

void FakePlatform::SetClipboardBitmap(const QImage& picture) {
    if (ClipboardSetFails) throw PlatformError("the clipboard cannot be opened");
    ClipboardPicture = picture;
    ClipboardText.clear();
}

std::optional<QString> FakePlatform::OpenFileName(const QString& title,
                                                  const std::vector<FileFilter>& filters,
                                                  std::size_t initialFilter) {
    DialogTitle = title;
    DialogFilters = filters;
    DialogInitialFilter = initialFilter;
    if (DialogAnswers.empty()) throw std::logic_error("the test gave the dialog no answer");
    const std::optional<QString> answer = DialogAnswers.front();
    DialogAnswers.pop_front();
    return answer;
}

WorkEnd FakePlatform::RunAwayFromWindows(const QString& text, std::chrono::milliseconds limit,
                                         std::function<void(std::stop_token)> work) {
    WorksRun.push_back({text, limit});
    std::stop_source stop;
    if (WorkEndsAs != WorkEnd::Finished) stop.request_stop();
    if (DuringWork) DuringWork();
    if (WorkEndsAs == WorkEnd::Finished) {
        work(stop.get_token());
        return WorkEndsAs;
    }
    // As on the real platform, what a work asked to stop throws is not heard of.
    try {
        work(stop.get_token());
    } catch (...) {
    }
    return WorkEndsAs;
}

std::optional<QImage> FakePlatform::CaptureScreen(QString& failure) {
    ++Captures;
    if (Of(WindowId::FormMain).Visible || Of(WindowId::FormQRImage).Visible) {
        CaptureSawWindows = true;
    }
    if (!ScreenPicture) failure = CaptureFailure;
    return ScreenPicture;
}

bool FakePlatform::FileExists(const QString& path) const {
    return QFileInfo::exists(path);
}

void FakePlatform::RemoveFile(const QString& path) {
    if (!QFile::remove(path)) throw PlatformError("cannot delete " + path.toStdString());
}

}  // namespace velmira::testing

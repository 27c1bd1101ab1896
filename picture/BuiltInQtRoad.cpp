/*
 * Carries out the QtRoad interface with the Qt linked into the program. File bytes go on to the
 * free functions in picture, while a picture already in a QImage is converted here to grey levels
 * or a 24-bit BMP. Documents come back wrapped as ReadableDocument, whether opened here or lent by
 * a caller. One object serves the whole process, and its only state is the QGuiApplication held
 * from StartGui to StopGui.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <memory>
#include <string_view>

#include "picture/DocumentReading.h"
#include "picture/PageDocument.h"
#include "picture/PdfDocument.h"
#include "picture/QtPicture.h"
#include "picture/QtProcess.h"
#include "picture/QtRoad.h"

namespace velmira::picture {

namespace {

// Reads through document_ in both cases; owned_ is set only when the wrapper must also keep the
// document alive.
class OpenedDocument final : public ReadableDocument {
public:
    // The reference is taken from owned_, not from the parameter, which has been moved from by
    // then; the document must not be null.
    explicit OpenedDocument(std::unique_ptr<PageDocument> document)
        : owned_(std::move(document)), document_(*owned_) {}
    // Leaves owned_ null, so the caller's document has to outlive this wrapper.
    explicit OpenedDocument(const PageDocument& document) : document_(document) {}

    const char* KindName() const override { return document_.KindName(); }
    int PageCount() const override { return document_.PageCount(); }
    DocumentRead Read(decoder::ModuleAnalyzeImage& decoder,
                      const DocumentReadOptions& options) const override {
        return ReadDocument(document_, decoder, options);
    }

private:
    // Must stay declared before document_: members are initialised in declaration order, and
    // document_ is bound to what owned_ holds.
    std::unique_ptr<PageDocument> owned_;
    const PageDocument& document_;
};

class QtBuiltIn final : public QtRoad {
public:
    void StartCore(void (*fatal)(std::string_view)) override {
        AdoptQtMainThread();
        CaptureQtMessages(fatal);
    }
    void StartGui(int& argc, char** argv) override {
        // QGuiApplication keeps referring to argc and argv, so both must stay valid until StopGui.
        application_ = std::make_unique<QGuiApplication>(argc, argv);
    }
    void StopGui() override { application_.reset(); }
    // The picture:: prefix is needed: without it the name finds this method, which would call
    // itself without end.
    bool RendersLeftRunning() const override { return picture::RendersLeftRunning(); }

    std::vector<std::uint8_t> QtPictureToBmp24(std::span<const std::uint8_t> bytes,
                                               const AdmitLoad& admit) const override {
        return picture::QtPictureToBmp24(bytes, admit);
    }
    DecoderPicture QtPictureToDecoderPicture(std::span<const std::uint8_t> bytes,
                                             const AdmitLoad& admit) const override {
        return picture::QtPictureToDecoderPicture(bytes, admit);
    }
    std::optional<UnreadPicture> ReadEachPicture(
        std::span<const std::uint8_t> bytes, const std::vector<int>& chosen, const AdmitLoad& admit,
        const std::function<bool()>& stop,
        const std::function<void(int, const std::vector<std::uint8_t>&)>& each) const override {
        return picture::ReadEachPicture(bytes, chosen, admit, stop, each);
    }
    DecoderPicture ToDecoderPicture(const QImage& picture, bool full) const override {
        DecoderPicture read;
        // Exactly one of Grey and Bmp is filled; a grey picture outside the full profile still
        // goes as a BMP.
        if (full && picture.allGray()) {
            read.Grey = EncodeGrey8(picture);
        } else {
            read.Bmp = EncodeBmp24(picture);
        }
        return read;
    }
    decoder::Grid2D<std::uint8_t> GreyLevels(const QImage& picture) const override {
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        decoder::Grid2D<std::uint8_t> levels;
        levels.ResetForOverwrite(grey.width(), grey.height());
        for (int y = 0; y < grey.height(); ++y) {
            // Copied row by row because QImage pads scan lines to 4 bytes: a row 5 pixels wide
            // takes 8, of which 5 are copied.
            const std::uint8_t* row = grey.constScanLine(y);
            std::copy(row, row + grey.width(), levels.Row(y).begin());
        }
        return levels;
    }

    std::unique_ptr<ReadableDocument> OpenDocument(
        std::span<const std::uint8_t> bytes) const override {
        std::unique_ptr<PageDocument> document = picture::OpenDocument(bytes);
        if (!document) return nullptr;
        // Qt draws an SVG's text through its font database, which ends the process where
        // there is no QGuiApplication.
        if (std::string_view(document->KindName()) == "SVG" &&
            !qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            // The cast gives null both with no application at all and with a plain
            // QCoreApplication, so either ends here.
            throw PictureError(
                "an SVG document is read only where there is a QGuiApplication: in a program "
                "without a Qt application, on the thread that read first");
        }
        return std::make_unique<OpenedDocument>(std::move(document));
    }
    std::unique_ptr<ReadableDocument> Borrow(const PageDocument& document) const override {
        return std::make_unique<OpenedDocument>(document);
    }

private:
    std::unique_ptr<QGuiApplication> application_;
};

}  // namespace

QtRoad& BuiltInQtRoad() {
    // Never destroyed, as the QGuiApplication of a program that never ends its
    // QtReadingProcess is not: Qt is not torn down beneath the exit handlers.
    static QtBuiltIn* const road = new QtBuiltIn;
    return *road;
}

// The same object that the constructor below hands on, so a QGuiApplication started through one is
// held for the other.
QtRoad& QtRoadForReading() {
    return BuiltInQtRoad();
}

QtReadingProcess::QtReadingProcess(std::string program)
    : QtReadingProcess(std::move(program), BuiltInQtRoad(), QtStart::Now) {}

}  // namespace velmira::picture

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "decoder/ModuleAnalyzeImage.h"
#include "decoder/support/CheckedArray.h"
#include "picture/DecoderPicture.h"
#include "picture/DocumentReading.h"
#include "picture/PictureError.h"
#include "picture/PictureLoad.h"
#include "picture/PngPicture.h"

class QImage;

namespace velmira::picture {

// A picture of a file of several that could not be read, and why.
struct UnreadPicture {
    int Number = 0;  // from 1
    PictureError Error;
};

// A PDF or SVG document opened for reading, without Qt's types.
class ReadableDocument {
public:
    virtual ~ReadableDocument() = default;
    virtual const char* KindName() const = 0;  // "PDF" or "SVG"
    virtual int PageCount() const = 0;
    // ReadDocument (DocumentReading.h) of this document.
    virtual DocumentRead Read(decoder::ModuleAnalyzeImage& decoder,
                              const DocumentReadOptions& options) const = 0;
};

// Everything of the reading that needs Qt or poppler, behind an interface without their
// types: built into a program that links Qt anyway (libvelmira, the desktop program), and
// loaded by velmira-decode from a module of its own the first time a file needs it, so that
// a plain picture is read without Qt's libraries ever being loaded.
class QtRoad {
public:
    virtual ~QtRoad() = default;

    // Qt made ready for pictures on the calling thread, which becomes Qt's main thread
    // (AdoptQtMainThread, CaptureQtMessages); Qt's fatal messages go to `fatal`.
    virtual void StartCore(void (*fatal)(std::string_view)) = 0;
    // The QGuiApplication on Qt's offscreen platform, with the arguments it keeps; ended by
    // StopGui. On Qt's main thread.
    virtual void StartGui(int& argc, char** argv) = 0;
    virtual void StopGui() = 0;
    // RendersLeftRunning (PdfDocument.h).
    virtual bool RendersLeftRunning() const = 0;

    // QtPicture.h's loaders through Qt alone (QtPictureToBmp24, QtPictureToDecoderPicture),
    // for a picture libspng does not read; ReadEachPicture.
    virtual std::vector<std::uint8_t> QtPictureToBmp24(std::span<const std::uint8_t> bytes,
                                                       const AdmitLoad& admit) const = 0;
    virtual DecoderPicture QtPictureToDecoderPicture(std::span<const std::uint8_t> bytes,
                                                     const AdmitLoad& admit) const = 0;
    virtual std::optional<UnreadPicture> ReadEachPicture(
        std::span<const std::uint8_t> bytes, const std::vector<int>& chosen, const AdmitLoad& admit,
        const std::function<bool()>& stop,
        const std::function<void(int, const std::vector<std::uint8_t>&)>& each) const = 0;
    // A picture already loaded, as the full profile reads it (`full`) or as its BMP.
    virtual DecoderPicture ToDecoderPicture(const QImage& picture, bool full) const = 0;
    // A page's render as grey levels.
    virtual decoder::Grid2D<std::uint8_t> GreyLevels(const QImage& picture) const = 0;

    // The PDF or SVG document in `bytes` (OpenDocument, PageDocument.h); none when the bytes
    // are neither. Throws PictureError as OpenDocument does, and for an SVG where there is no
    // QGuiApplication to draw its text.
    virtual std::unique_ptr<ReadableDocument> OpenDocument(
        std::span<const std::uint8_t> bytes) const = 0;
    // A document opened by the caller, read as it stands; it outlives what is returned.
    virtual std::unique_ptr<ReadableDocument> Borrow(const PageDocument& document) const = 0;
};

// The program's road: the one built in, or velmira-decode's module, loaded on first use.
// Throws PictureError when the module cannot be loaded.
QtRoad& QtRoadForReading();

// The road built on Qt in this binary.
QtRoad& BuiltInQtRoad();

// The name of the function a module exports, `QtRoad* ()`: its road.
inline constexpr const char* kQtRoadEntry = "velmira_qt_road";

}  // namespace velmira::picture

#include "fuzz/FuzzDocuments.h"

#include <memory>
#include <span>
#include <string>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "fuzz/FuzzInputs.h"
#include "picture/DocumentReading.h"
#include "picture/PdfDocument.h"
#include "picture/SvgDocument.h"

namespace velmira::fuzz {

namespace {

// The memory budget of a fuzz run: no render may take more, whatever the page claims.
constexpr std::uint64_t kMostRenderBytes = std::uint64_t{48} << 20;
// Pages read of each input: enough for the page loop, few enough for ten seconds.
constexpr int kPagesRead = 3;

}  // namespace

int ReadDocumentInput(const std::uint8_t* data, std::size_t size, DocumentRoad road) {
    const std::span<const std::uint8_t> bytes(data, size);
    decoder::RecordingMessageBox port;
    decoder::ModuleAnalyzeImage decoder(port, decoder::ReadOptions::Full());
    try {
        std::unique_ptr<picture::PageDocument> document;
        if (road == DocumentRoad::Pdf) {
            document = std::make_unique<picture::PdfDocument>(bytes);
        } else {
            document = std::make_unique<picture::SvgDocument>(bytes);
        }
        picture::DocumentReadOptions options;
        for (int page = 1; page <= kPagesRead; ++page)
            options.Pages.push_back(page);
        options.Admit = [](const picture::PictureLoad& load) {
            if (load.PeakBytes > kMostRenderBytes) {
                throw picture::PictureError("the render needs " + std::to_string(load.PeakBytes) +
                                            " bytes");
            }
        };
        const picture::DocumentRead read = picture::ReadDocument(*document, decoder, options);
        for (const picture::DocumentSymbol& s : read.Symbols) {
            if (!s.Read.Integrity.Intact)
                Fail("a document's symbol read without passing its check");
            if (!IsUtf8(s.Read.DecodedText)) Fail("a document's symbol text is not UTF-8");
            if (s.Page < 1 || s.Page > document->PageCount() || s.Page > kPagesRead)
                Fail("a symbol on page " + std::to_string(s.Page));
        }
    } catch (const picture::PictureError&) {
        // A document that cannot be opened or drawn: its file's error.
    }
    return 0;
}

}  // namespace velmira::fuzz

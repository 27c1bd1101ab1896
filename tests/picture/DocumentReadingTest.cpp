// ReadDocument asked to stop: between pages, as a window's Cancel button or a deadline asks.

#include <gtest/gtest.h>

#include <QByteArray>
#include <span>
#include <string>
#include <vector>

#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/DocumentReading.h"
#include "picture/PdfDocument.h"
#include "tests/support/DocumentDrawing.h"
#include "tests/support/PageDrawing.h"

namespace velmira::picture {
namespace {

TEST(DocumentReadingTest, AStopEndsTheReadBeforeTheNextPageIsDrawn) {
    std::vector<testing::PdfPage> pages;
    for (const char* text : {"page one", "page two", "page three"})
        pages.push_back({{{testing::Encode(text, 2, 'M'), 30, 30, 30}}});
    const QByteArray bytes = testing::WritePdf(pages);
    const PdfDocument document(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    decoder::RecordingMessageBox port;
    // A document's pages are searched whole, as the reading entry reads them.
    decoder::ReadOptions anywhere = decoder::ReadOptions::Full();
    anywhere.Locator = decoder::ReadOptions::Locate::Anywhere;
    decoder::ModuleAnalyzeImage decoder(port, anywhere);

    // The stop is told after the first page is read: no page after it is drawn.
    std::vector<int> read;
    DocumentReadOptions options;
    options.PageRead = [&](const DocumentPage& page) { read.push_back(page.Page); };
    options.Stop = [&] { return !read.empty(); };
    EXPECT_THROW(ReadDocument(document, decoder, options), ReadStopped);
    EXPECT_EQ(read, std::vector<int>{1});

    // A stop that never says so reads every page, and the decoder's options stand as they
    // were given after a stopped read as after a whole one.
    read.clear();
    options.Stop = [] { return false; };
    const DocumentRead whole = ReadDocument(document, decoder, options);
    ASSERT_EQ(whole.Symbols.size(), 3u);
    EXPECT_EQ(whole.Symbols[2].Read.DecodedText, "page three");
    EXPECT_EQ(read, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(decoder.Options().Locator, decoder::ReadOptions::Locate::Anywhere);
}

}  // namespace
}  // namespace velmira::picture

#include "fuzz/FuzzDocuments.h"

#include <algorithm>
#include <span>
#include <string>
#include <variant>

#include "cli/FileJob.h"
#include "cli/MemoryBudget.h"
#include "cli/Options.h"
#include "fuzz/FuzzInputs.h"
#include "picture/DocumentSignature.h"
#include "picture/QtProcess.h"

namespace velmira::fuzz {

namespace {

// Pages read of each input: enough for the page loop.
constexpr int kPagesRead = 3;

// The memory budget of one input, as --memory-limit gives it: it bounds each render, and with
// it the time an input takes. An SVG is first drawn 2,048 px on its longer side (about 50 MB
// with the reader's copies); a PDF page at 150 dpi takes 12 bytes a pixel, so 16 MiB reads a
// page of up to about 19 × 19 cm, and refuses larger ones as a small budget would.
const char* BudgetOf(DocumentRoad road) {
    return road == DocumentRoad::Pdf ? "16M" : "64M";
}

const cli::Options& ReaderOptions(DocumentRoad road) {
    static const auto parse = [](DocumentRoad r) {
        auto parsed = cli::ParseOptions(
            {"--pages", "1-" + std::to_string(kPagesRead), "--memory-limit", BudgetOf(r), "-"});
        if (const auto* usage = std::get_if<cli::UsageError>(&parsed)) Fail(usage->Message);
        return std::get<cli::Options>(std::move(parsed));
    };
    static const cli::Options pdf = parse(DocumentRoad::Pdf), svg = parse(DocumentRoad::Svg);
    return road == DocumentRoad::Pdf ? pdf : svg;
}

}  // namespace

void SetUpAsTheReader() {
    // Kept for the whole run, as velmira-decode keeps it for its own.
    static const picture::QtReadingProcess* const qt =
        new picture::QtReadingProcess("velmira-decode");
    (void)qt;
}

int ReadDocumentInput(const std::uint8_t* data, std::size_t size, DocumentRoad road) {
    const std::span<const std::uint8_t> bytes(data, size);
    const picture::DocumentKind kind =
        picture::DocumentKindOf(bytes.first(std::min(size, picture::kDocumentSignatureBytes)));
    if (kind !=
        (road == DocumentRoad::Pdf ? picture::DocumentKind::Pdf : picture::DocumentKind::Svg)) {
        return 0;
    }
    const cli::Options& options = ReaderOptions(road);
    cli::MemoryBudget budget(*options.MemoryLimit);
    cli::JobInput input;
    input.Stdin = bytes;
    input.Budget = &budget;
    cli::FileDecoder decoder(options);
    const cli::FileOutcome outcome = decoder.Decode("-", input);
    if (outcome.Error && outcome.Error->Kind == "internal")
        Fail("a document ended in an internal error: " + outcome.Error->Detail);
    for (const cli::SymbolOutcome& s : outcome.Symbols) {
        // The full profile corrects: every symbol read is intact or corrected.
        if (!s.Integrity.Checked || s.State == decoder::ReadState::Damaged)
            Fail("a document's symbol read without passing its check");
        if (!IsUtf8(s.Text)) Fail("a document's symbol text is not UTF-8");
        if (!s.Page || *s.Page < 1 || *s.Page > kPagesRead)
            Fail("a symbol on page " + (s.Page ? std::to_string(*s.Page) : std::string("none")));
    }
    return 0;
}

}  // namespace velmira::fuzz

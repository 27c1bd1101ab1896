// velmira_bench_documents: the whole read of a 10-page invoice PDF with one symbol on page 7,
// beside poppler's own rendering of its ten pages at 150 dpi, which any reader of the PDF
// pays. Google Benchmark's own flags apply.
//
// Rows:
//   velmira/invoice-10-pages   ReadDocument over every page (PdfDocument opened afresh each
//                              time), as velmira-decode reads the file
//   poppler-150dpi/invoice     Poppler::Document::loadFromData and renderToImage of each page
//                              at 150 dpi, with the same render hints (antialiasing)

#include <poppler-qt6.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <span>
#include <string>

#include "bench/BenchMain.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "picture/DocumentReading.h"
#include "picture/PdfDocument.h"
#include "tests/support/DocumentDrawing.h"

namespace velmira::bench {

namespace {

const std::string kText = "https://pay.example.com/invoice/2026-0117?amount=12800";

std::span<const std::uint8_t> Bytes(const QByteArray& pdf) {
    return {reinterpret_cast<const std::uint8_t*>(pdf.constData()),
            static_cast<std::size_t>(pdf.size())};
}

void ReadInvoice(benchmark::State& state, const QByteArray& pdf) {
    decoder::RecordingMessageBox port;
    decoder::ReadOptions anywhere = decoder::ReadOptions::Full();
    anywhere.Locator = decoder::ReadOptions::Locate::Anywhere;
    decoder::ModuleAnalyzeImage decoder(port, anywhere);
    for (auto _ : state) {
        const picture::PdfDocument document(Bytes(pdf));
        const picture::DocumentRead read = picture::ReadDocument(document, decoder, {});
        if (read.Symbols.size() != 1 || read.Symbols[0].Read.DecodedText != kText ||
            read.Symbols[0].Page != 7) {
            state.SkipWithError("the invoice's symbol was not read");
            return;
        }
        benchmark::DoNotOptimize(read.Symbols.data());
    }
}

void RenderInvoice(benchmark::State& state, const QByteArray& pdf) {
    for (auto _ : state) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(pdf);
        document->setRenderHint(Poppler::Document::Antialiasing);
        document->setRenderHint(Poppler::Document::TextAntialiasing);
        for (int page = 0; page < document->numPages(); ++page) {
            const QImage picture = document->page(page)->renderToImage(150, 150);
            benchmark::DoNotOptimize(picture.constBits());
        }
    }
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    const QByteArray pdf = velmira::testing::InvoicePdf(kText);
    return RunBench(
        argc, argv, 0, "",
        [&](const std::vector<std::string>&) {
            benchmark::RegisterBenchmark("velmira/invoice-10-pages", [&](benchmark::State& s) {
                ReadInvoice(s, pdf);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark("poppler-150dpi/invoice", [&](benchmark::State& s) {
                RenderInvoice(s, pdf);
            })->Unit(benchmark::kMillisecond);
        },
        [](const std::map<std::string, double>& micros) {
            const auto read = micros.find("velmira/invoice-10-pages");
            const auto render = micros.find("poppler-150dpi/invoice");
            if (read == micros.end() || render == micros.end()) return;
            std::printf(
                "invoice PDF, 10 pages, one symbol on page 7: velmira %.1f ms, poppler "
                "rendering at 150 dpi %.1f ms, velmira / poppler %.2f (bound 1.20)\n",
                read->second / 1000, render->second / 1000, read->second / render->second);
        });
}

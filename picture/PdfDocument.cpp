#include "picture/PdfDocument.h"

#include <poppler-qt6.h>

#include <QByteArray>
#include <QDateTime>
#include <QVariant>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

namespace velmira::picture {

struct PdfDocument::Opened {
    QByteArray Bytes;  // poppler reads the file from these bytes for as long as it is open
    std::unique_ptr<Poppler::Document> Document;
    // Set while a render runs. Poppler's document takes one user at a time: while a render
    // given up is still running, the document is not used again.
    std::atomic<bool> Drawing = false;
};

namespace {

// A page that poppler is still drawing after this long is given up: a damaged or hostile
// content stream must not hold a worker for ever.
constexpr qint64 kMostRenderMilliseconds = 30'000;
// How often the thread waiting for a render asks whether to stop.
constexpr auto kStopPoll = std::chrono::milliseconds(20);
// How long a render told to stop is waited for before it is left to end alone.
constexpr auto kAbortGrace = std::chrono::seconds(1);

std::atomic<int> rendersLeftRunning = 0;

// One render, shared by its thread and the thread waiting for it, which may stop waiting.
struct RenderJob {
    std::shared_ptr<PdfDocument::Opened> Opened;
    qint64 Started = QDateTime::currentMSecsSinceEpoch();
    std::atomic<bool> Abort = false;
    std::mutex Lock;
    std::condition_variable Finished;
    bool Done = false;  // under Lock, as is Picture
    QImage Picture;
};

bool ShouldAbort(const QVariant& payload) {
    const auto* job = static_cast<const RenderJob*>(payload.value<void*>());
    return job->Abort ||
           QDateTime::currentMSecsSinceEpoch() - job->Started > kMostRenderMilliseconds;
}

}  // namespace

PdfDocument::PdfDocument(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw PictureError("cannot read the PDF: more than 2 GB of data");
    }
    auto opened = std::make_shared<Opened>();
    opened->Bytes = QByteArray(reinterpret_cast<const char*>(bytes.data()),
                               static_cast<qsizetype>(bytes.size()));
    opened->Document = Poppler::Document::loadFromData(opened->Bytes);
    Poppler::Document* document = opened->Document.get();
    if (!document) throw PictureError("cannot read the PDF: it is damaged or not a PDF");
    if (document->isLocked()) {
        throw PictureError("cannot read the PDF: it is encrypted and needs a password");
    }
    if (document->numPages() < 1) throw PictureError("cannot read the PDF: it holds no page");
    document->setPaperColor(Qt::white);
    // Without antialiasing poppler darkens every pixel a dark area touches: at 2 px a module the
    // light modules between dark ones would vanish. With it, an edge is a grey level between.
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    opened_ = std::move(opened);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::PageCount() const {
    return opened_->Document->numPages();
}

void PdfDocument::RefuseWhileDrawing() const {
    if (opened_->Drawing) {
        throw PictureError("cannot read the PDF: poppler is still drawing a page given up");
    }
}

PageArea PdfDocument::AreaOf(int page) const {
    RefuseWhileDrawing();
    const std::unique_ptr<Poppler::Page> p = opened_->Document->page(page);
    if (!p) {
        throw PictureError("cannot read page %1 of the PDF", {std::to_string(page + 1)});
    }
    const QSizeF size = p->pageSizeF();  // in points, turned as the page is shown
    if (!(size.width() > 0) || !(size.height() > 0) || !std::isfinite(size.width()) ||
        !std::isfinite(size.height())) {
        throw PictureError("page %1 of the PDF has no area", {std::to_string(page + 1)});
    }
    return {0, 0, size.width(), size.height()};
}

QImage PdfDocument::Render(int page, double scale, QPointF origin, QSize size,
                           const std::function<bool()>& stop) const {
    RefuseWhileDrawing();
    const auto job = std::make_shared<RenderJob>();
    job->Opened = opened_;
    const double dpi = scale * kPointsPerInch;
    const int x = static_cast<int>(std::lround(origin.x()));
    const int y = static_cast<int>(std::lround(origin.y()));
    job->Opened->Drawing = true;
    std::thread drawer([job, page, dpi, x, y, size] {
        QImage picture;
        try {
            if (const std::unique_ptr<Poppler::Page> p = job->Opened->Document->page(page)) {
                picture = p->renderToImage(dpi, dpi, x, y, size.width(), size.height(),
                                           Poppler::Page::Rotate0, nullptr, nullptr, ShouldAbort,
                                           QVariant::fromValue(static_cast<void*>(job.get())));
            }
        } catch (...) {
            picture = QImage();  // out of memory: no picture
        }
        job->Opened->Drawing = false;
        const std::lock_guard lock(job->Lock);
        job->Picture = std::move(picture);
        job->Done = true;
        job->Finished.notify_one();
    });
    std::unique_lock lock(job->Lock);
    while (!job->Finished.wait_for(lock, kStopPoll, [&] { return job->Done; })) {
        if (!stop || !stop()) continue;
        job->Abort = true;
        // Poppler ends at its next operator; a render stuck inside one is left to end alone.
        const bool done = job->Finished.wait_for(lock, kAbortGrace, [&] { return job->Done; });
        lock.unlock();
        if (done) {
            drawer.join();
        } else {
            ++rendersLeftRunning;
            drawer.detach();
        }
        throw ReadStopped();
    }
    lock.unlock();
    // What the drawer still holds (the document, perhaps the last reference to it) goes on
    // its own thread, before this one goes on.
    drawer.join();
    QImage picture = std::move(job->Picture);
    if (picture.isNull() || picture.size() != size) {
        throw PictureError("cannot draw page %1 of the PDF", {std::to_string(page + 1)});
    }
    return picture;
}

bool RendersLeftRunning() {
    return rendersLeftRunning > 0;
}

}  // namespace velmira::picture

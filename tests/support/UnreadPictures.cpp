#include "tests/support/UnreadPictures.h"

#include <QImage>
#include <QPainter>
#include <cmath>

#include "picture/QtPicture.h"
#include "tests/support/PageDrawing.h"

namespace velmira::testing {

namespace {

constexpr int kQuietModules = 4;

}  // namespace

std::vector<std::uint8_t> TextOnlyPicture() {
    Page page(480, 200, kPaper);
    page.Text(16, 16, 464, 9, kInk);
    return page.Bmp();
}

std::vector<std::uint8_t> TurnedSymbolPicture(const SymbolModules& modules, double degrees,
                                              int pitch) {
    const int side = (modules.Cols + 2 * kQuietModules) * pitch;
    // Room for the corners of the turned square, whatever the angle.
    const int canvas = static_cast<int>(std::ceil(side * std::sqrt(2.0)));
    QImage picture(canvas, canvas, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.translate(canvas / 2.0, canvas / 2.0);
    painter.rotate(degrees);
    const double half = modules.Cols * pitch / 2.0;
    for (int r = 0; r < modules.Rows; ++r) {
        for (int c = 0; c < modules.Cols; ++c) {
            if (modules.IsDark(c, r)) {
                painter.drawRect(QRectF(c * pitch - half, r * pitch - half, pitch, pitch));
            }
        }
    }
    painter.end();
    return picture::EncodeBmp24(picture);
}

std::vector<std::uint8_t> BlurredSymbolPicture(const SymbolModules& modules, int pitch,
                                               double spread) {
    const QImage sharp = picture::LoadPicture(DrawSymbol(modules, Framed(pitch, kQuietModules)));
    // Down to one pixel for every `spread` modules and smoothly back: each pixel a mean of
    // its neighbourhood.
    const double cell = spread * pitch;
    const QImage coarse = sharp.scaled(static_cast<int>(std::ceil(sharp.width() / cell)),
                                       static_cast<int>(std::ceil(sharp.height() / cell)),
                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture::EncodeBmp24(
        coarse.scaled(sharp.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

}  // namespace velmira::testing

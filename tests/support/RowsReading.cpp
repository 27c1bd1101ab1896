#include "tests/support/RowsReading.h"

#include <QBuffer>
#include <QByteArray>
#include <stdexcept>
#include <string>

#include "decoder/designed/DecodeContext.h"

namespace velmira::testing {

RowsGiven ReadRowsOf(picture::RowsPicture& picture) {
    decoder::DecodeContext context;
    decoder::BlockExtremes blocks;
    RowsGiven given;
    given.Width = picture.Width();
    given.Height = picture.Height();
    decoder::BeginPixelRows(context, given.Width, given.Height, given.Levels, blocks, given.Dark);
    decoder::PixelSink sink(given.Dark, given.Levels, blocks);
    picture.Decode(sink);
    if (sink.RowsGiven() != given.Height) {
        throw std::runtime_error("the loader gave " + std::to_string(sink.RowsGiven()) + " of " +
                                 std::to_string(given.Height) + " rows");
    }
    given.Dark.MakeMask(given.Mask);
    return given;
}

std::vector<std::uint8_t> QtPng(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("Qt could not write the PNG");
    return {png.begin(), png.end()};
}

QImage Colourful(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11) & 0xFF, (x * 5 + y * 53) & 0xFF,
                                 (x * 91 + y * 3) & 0xFF, (x * 17 + y * 29) & 0xFF));
        }
    }
    return image;
}

}  // namespace velmira::testing

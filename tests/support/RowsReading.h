#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

#include "decoder/locate/DarkPixels.h"
#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureRows.h"

namespace velmira::testing {

// What a loader handed the decoder, as the decoder's grids hold it: the grey levels, the
// packed dark pixels, and the box locators' mask made from them.
struct RowsGiven {
    long long Width = 0;
    long long Height = 0;
    decoder::LuminanceGrid Levels;
    decoder::DarkPixels Dark;
    decoder::Grid2D<std::int16_t> Mask;
};

// Decodes `picture` into a PixelSink sized as AnalyzeRows sizes it; throws std::runtime_error
// where the loader does not give every row.
RowsGiven ReadRowsOf(picture::RowsPicture& picture);

// The picture as Qt's PNG writer writes it; throws std::runtime_error where it cannot.
std::vector<std::uint8_t> QtPng(const QImage& image);

// A picture whose every channel and alpha vary across it, so that a channel swapped, an alpha
// ignored or a composite rounded otherwise shows in the levels.
QImage Colourful(int width, int height);

}  // namespace velmira::testing

#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "picture/PictureLoad.h"

namespace velmira::picture {

// The most bytes a PNG's decoded rows may take: the same ceiling as Qt's reader is given, so
// that every road refuses the same pictures.
inline constexpr std::size_t kLargestDecodedPng = std::size_t{1024} << 20;

// A PNG file decoded by libspng straight into the decoder's 24-bit BMP (Bmp24.h), pixel for
// pixel the BMP that Qt's reader gives, at a fraction of the cost. None when the bytes are
// not a PNG that this road takes: 16-bit channels (whose reduction to 8 bits is Qt's own),
// interlaced rows, or a picture Qt's allocation limit would refuse. A PNG that does not
// decode throws PictureError; one whose IHDR gives a size the decoder can never read throws
// the decoder's DecodeError for that size, before any pixel is inflated; `admit` (when set)
// is told what the BMP will take before it is made. A PNG left to Qt is inflated here first
// all the same, row by row into one line: one that does not decode fails with libspng's
// reason, and never reaches libpng, which would print its own complaint on stderr.
std::optional<std::vector<std::uint8_t>> PngToBmp24(std::span<const std::uint8_t> fileBytes,
                                                    const AdmitLoad& admit = {});

// A picture as 8-bit grey rows, `Width` levels a row, top row first, 0 black to 255 white.
struct GreyPicture {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Levels;
};

// The same PNG straight to the grey levels the decoder would read in PngToBmp24's BMP, when
// it holds greys alone: a grey PNG, with or without transparency (composited on white as the
// BMP is), or one whose palette is all greys. None, with `colour` set, for a PNG of colours,
// whose blue the designed reader's threshold reads (PngToBmp24 decodes it); none, `colour`
// clear, for a PNG left to Qt. `admit` is told what PngToBmp24 would take.
std::optional<GreyPicture> PngToGrey8(std::span<const std::uint8_t> fileBytes,
                                      const AdmitLoad& admit, bool& colour);

}  // namespace velmira::picture

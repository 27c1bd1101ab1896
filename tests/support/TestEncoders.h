#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/DrawSymbol.h"

namespace velmira::testing {

// What a tool run without a shell wrote to its standard output, given `input` on its standard
// input; none when it could not start, ran past 60 seconds or exited with a status other
// than 0.
std::optional<std::vector<std::uint8_t>> RunTool(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 const std::vector<std::uint8_t>& input = {});

// A QR Code symbol of `text` made by zint (barcode 58) at exactly `version`, its error
// correction level 1 to 4 (L to H), as zint's --dump writes its modules; none when zint is
// missing or the text does not fit.
std::optional<SymbolModules> ZintQrCode(const std::string& text, int version, int level);

// How ImageMagick resamples a picture it resizes: nearest neighbour ("point"), bilinear
// ("triangle") or bicubic ("catrom").
enum class Resampling { Nearest, Bilinear, Bicubic };
const char* ResamplingName(Resampling resampling);

// The picture of `picture` (any format ImageMagick reads) resized by ImageMagick to
// `width` × `height` pixels, as a PNG file; none when convert fails.
std::optional<std::vector<std::uint8_t>> Resized(const std::vector<std::uint8_t>& picture,
                                                 int width, int height, Resampling resampling);

}  // namespace velmira::testing

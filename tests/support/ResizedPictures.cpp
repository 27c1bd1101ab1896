#include "tests/support/ResizedPictures.h"

#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/BmpBuilder.h"
#include "tests/support/RunTool.h"

namespace velmira::testing {

const char* ResamplingName(Resampling resampling) {
    switch (resampling) {
        case Resampling::Nearest:
            return "nearest";
        case Resampling::Bilinear:
            return "bilinear";
        case Resampling::Bicubic:
            return "bicubic";
    }
    return "";
}

std::optional<std::vector<std::uint8_t>> Resized(const std::vector<std::uint8_t>& bmp, int width,
                                                 int height, Resampling resampling) {
    const char* filter = resampling == Resampling::Nearest    ? "point"
                         : resampling == Resampling::Bilinear ? "triangle"
                                                              : "catrom";
    const ScratchDir dir;
    const std::string in = dir.Write("drawn.bmp", bmp);
    const std::string out = dir.Path() + "/resized.png";
    if (RunTool(VELMIRA_CONVERT,
                {in, "-filter", filter, "-resize",
                 std::to_string(width) + "x" + std::to_string(height) + "!", out}) != 0) {
        return std::nullopt;
    }
    std::ifstream file(out, std::ios::binary);
    if (!file) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

}  // namespace velmira::testing

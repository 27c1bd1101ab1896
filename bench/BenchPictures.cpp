#include "bench/BenchPictures.h"
#include "tests/support/DrawSymbol.h"

#include <stdexcept>

namespace velmira::bench {

namespace {

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k)
        v = (v << 8) | bytes.at(offset + static_cast<std::size_t>(k));
    return v;
}

std::string Cut(std::string_view unit, std::size_t length) {
    std::string text;
    while (text.size() < length)
        text += unit;
    text.resize(length);
    return text;
}

}  // namespace

std::string FillingText(std::string_view unit, int version, char level) {
    // Fitting is monotonic in the length: find the last length that still fits.
    std::size_t fits = 0;
    std::size_t fails = 8000;  // more bytes than any version holds
    while (fails - fits > 1) {
        const std::size_t mid = (fits + fails) / 2;
        if (testing::EncodeString(Cut(unit, mid), version, level)) {
            fits = mid;
        } else {
            fails = mid;
        }
    }
    return Cut(unit, fits);
}

GreyPicture GreyFromBmp(const std::vector<std::uint8_t>& bmp) {
    GreyPicture grey;
    grey.Width = static_cast<int>(Le32(bmp, 18));
    grey.Height = static_cast<int>(Le32(bmp, 22));
    const std::size_t stride = (static_cast<std::size_t>(grey.Width) * 3 + 3) / 4 * 4;
    grey.Pixels.resize(static_cast<std::size_t>(grey.Width) * grey.Height);
    for (int y = 0; y < grey.Height; ++y) {
        const std::uint8_t* row = bmp.data() + 54 + stride * (grey.Height - 1 - y);
        for (int x = 0; x < grey.Width; ++x) {
            const unsigned b = row[3 * x];
            const unsigned g = row[3 * x + 1];
            const unsigned r = row[3 * x + 2];
            // ITU-R BT.601 luma, in integers.
            grey.Pixels[static_cast<std::size_t>(y) * grey.Width + x] =
                static_cast<std::uint8_t>((77 * r + 150 * g + 29 * b + 128) >> 8);
        }
    }
    return grey;
}

std::vector<BenchPicture> MakeBenchPictures(const testing::ScratchDir& dir) {
    // Plain ASCII that every reader returns alike (no backslash or tilde, which Shift-JIS
    // readers map elsewhere).
    constexpr std::string_view kUnit = "Velmira reads clean, computer-made symbols. 0123456789 ";
    std::vector<BenchPicture> pictures;
    for (const int version : {1, 10, 25, 40}) {
        const std::string text = FillingText(kUnit, version, kLevel);
        const auto symbol = testing::EncodeString(text, version, kLevel);
        if (!symbol) throw std::runtime_error("libqrencode cannot make the benchmark symbol");
        for (const int moduleSize : {1, 4, 10}) {
            BenchPicture p;
            p.Name = "v" + std::to_string(version) + "-m" + std::to_string(moduleSize);
            p.Version = version;
            p.ModuleSize = moduleSize;
            p.Text = text;
            p.Bmp = testing::DrawSymbol(*symbol, testing::Framed(moduleSize, kQuietZone));
            p.Path = dir.Write(p.Name + ".bmp", p.Bmp);
            p.Grey = GreyFromBmp(p.Bmp);
            pictures.push_back(std::move(p));
        }
    }
    return pictures;
}

}  // namespace velmira::bench

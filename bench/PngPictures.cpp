// velmira_bench_pngs DIR [COUNT]: writes COUNT (default 1000) PNG pictures of QR Code symbols
// made by libqrencode into DIR, for the command-line throughput run, and DIR/texts.tsv with
// each file's text. Picture i has version 1, 10, 25 or 40 (i mod 4), 1, 4 or 10 pixels per
// module (i div 4 mod 3), a quiet zone of 4 modules, and is stored as 1-bit grey, 8-bit grey
// or 8-bit RGB (i div 12 mod 3), the forms in which encoders and screenshots come. Each symbol
// is nearly full of data and holds a text of its own.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"
#include "picture/PngWriter.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::bench {

namespace {

constexpr int kVersions[] = {1, 10, 25, 40};
constexpr int kModuleSizes[] = {1, 4, 10};

// Picture i's form, i div 12 mod 3.
constexpr picture::PngLayout kForms[] = {
    {.Channels = picture::PngLayout::Colour::Grey, .BitDepth = 1},
    {.Channels = picture::PngLayout::Colour::Grey, .BitDepth = 8},
    {.Channels = picture::PngLayout::Colour::Rgb, .BitDepth = 8},
};

// A text of its own for picture `index`, as long as still fits `version`.
std::optional<testing::Symbol> NumberedSymbol(int index, int version, std::size_t length,
                                              std::string& text) {
    const std::string unit = "Picture " + std::to_string(index) + " of the throughput run. ";
    for (std::size_t n = length; n > 0; --n) {
        text.clear();
        while (text.size() < n)
            text += unit;
        text.resize(n);
        if (auto s = testing::EncodeString(text, version, kLevel)) return s;
    }
    return std::nullopt;
}

// The symbol in its quiet zone, `moduleSize` pixels a module, as a PNG file in `form`.
std::vector<std::uint8_t> PngPicture(const testing::Symbol& symbol, int moduleSize,
                                     const picture::PngLayout& form) {
    return testing::SymbolCanvas(symbol, testing::Framed(moduleSize, kQuietZone)).Png(form);
}

}  // namespace

}  // namespace velmira::bench

int main(int argc, char** argv) {
    using namespace velmira::bench;
    namespace fs = std::filesystem;
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: velmira_bench_pngs DIR [COUNT]\n";
        return 2;
    }
    const fs::path dir = argv[1];
    const int count = argc == 3 ? std::atoi(argv[2]) : 1000;
    fs::create_directories(dir);
    std::map<int, std::size_t> lengths;
    for (const int v : kVersions)
        lengths[v] = FillingText("Picture 0 of the throughput run. ", v, kLevel).size();

    std::ofstream texts(dir / "texts.tsv");
    for (int i = 0; i < count; ++i) {
        const int version = kVersions[i % 4];
        const int moduleSize = kModuleSizes[i / 4 % 3];
        const auto& form = kForms[i / 12 % 3];
        std::string text;
        const auto symbol = NumberedSymbol(i, version, lengths[version], text);
        if (!symbol) {
            std::cerr << "velmira_bench_pngs: no symbol for picture " << i << "\n";
            return 1;
        }
        const auto png = PngPicture(*symbol, moduleSize, form);
        char name[32];
        std::snprintf(name, sizeof name, "%04d.png", i);
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        texts << name << '\t' << text << '\n';
        if (!out) {
            std::cerr << "velmira_bench_pngs: cannot write " << (dir / name).string() << "\n";
            return 1;
        }
    }
    return 0;
}

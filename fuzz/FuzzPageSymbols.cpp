// libFuzzer target: several real symbols on a noisy page, read by the anywhere locator.
//
// The symbols are made by libqrencode at start, each with its own text. The input lays out a
// page and puts 2 to 6 of them on it (layout below); every read the decoder reports must be
// the text of one of the symbols drawn on that page. A read of any other text is a finding:
// the integrity check is what lets the anywhere locator search the whole picture, and a
// wrong text that passes it would break that promise. Symbols may overlap and noise may
// break them; those are simply not read.
//
// Input, bytes read in order, 0 once the input ends:
//   byte 0      page width 128 + byte, byte 1 page height 128 + byte
//   byte 2      symbols: 2 + byte mod 5
//   per symbol  7 bytes: which symbol, pitch (1.25 + byte / 48 pixels a module), left, top
//               (as fractions of the page), flags (bits 0-1 quarter turns, 2 mirrored,
//               3 light on dark, 4 grey edges from area sampling, 5 coloured), and two bytes
//               of the dark and light colours' levels
//   then        noise: byte level (pixels changed per 1,024), byte amplitude, 2 bytes of seed;
//               then boxes of 5 bytes each (left, top, width, height, grey) while input lasts

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "fuzz/FuzzInputs.h"
#include "tests/support/Canvas.h"
#include "tests/support/DrawSymbol.h"
#include "tests/support/SymbolFactory.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

constexpr int kQuietModules = 4;
constexpr int kMostBoxes = 8;

struct Drawn {
    std::string Text;
    testing::Symbol Code;
};

// Versions 1 to 10 at every level, texts of several modes and lengths, none a prefix of
// another's symbol: each symbol's text tells which symbol was read.
const std::vector<Drawn>& Symbols() {
    static const std::vector<Drawn> symbols = [] {
        std::vector<Drawn> made;
        const char levels[] = {'L', 'M', 'Q', 'H'};
        for (int k = 0; k < 16; ++k) {
            const int version = 1 + k % 10;
            const char level = levels[k % 4];
            std::string text = "page symbol " + std::to_string(k) + ":";
            if (k % 3 == 1) text = "PAGE SYMBOL " + std::to_string(k);
            if (k % 3 == 2) text = std::to_string(31415926 + k * 7919);
            // Grown until libqrencode fits it exactly into the version wanted.
            std::optional<testing::Symbol> code;
            for (std::string grown = text; grown.size() < 400; grown += k % 3 == 2 ? "7" : "X") {
                code = testing::EncodeString(grown, version, level);
                if (code) {
                    text = grown;
                    break;
                }
            }
            if (!code) Fail("libqrencode made no symbol for version " + std::to_string(version));
            made.push_back({text, *code});
        }
        return made;
    }();
    return symbols;
}

class Bytes {
public:
    explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    int Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
    bool Left() const { return at_ < bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

std::uint8_t Clamp(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira::decoder;
    using namespace velmira::fuzz;
    namespace t = velmira::testing;
    Bytes in(std::span<const std::uint8_t>(data, size));
    const int width = 128 + in.Next();
    const int height = 128 + in.Next();
    const int count = 2 + in.Next() % 5;
    t::Canvas page(width, height, {250, 250, 245});
    std::vector<std::string> texts;
    for (int k = 0; k < count; ++k) {
        const Drawn& s = Symbols()[static_cast<std::size_t>(in.Next()) % Symbols().size()];
        t::Placement at;
        at.Pitch = 1.25 + in.Next() / 48.0;
        at.Left = in.Next() / 256.0 * width;
        at.Top = in.Next() / 256.0 * height;
        const int flags = in.Next();
        at.TurnDegrees = 90 * (flags & 3);
        at.Mirrored = (flags & 4) != 0;
        at.Shade = (flags & 8) != 0 ? t::Polarity::LightOnDark : t::Polarity::DarkOnLight;
        at.Sample = (flags & 16) != 0 ? t::Sampling::Area : t::Sampling::Nearest;
        const int dark = in.Next() / 2;         // 0 to 127
        const int light = 128 + in.Next() / 2;  // 128 to 255
        at.Dark = (flags & 32) != 0 ? t::Rgb{Clamp(dark + 60), Clamp(dark / 2), Clamp(dark)}
                                    : t::Rgb{Clamp(dark), Clamp(dark), Clamp(dark)};
        at.Light = {Clamp(light), Clamp(light), Clamp(light - 10)};
        at.QuietModules = kQuietModules;
        t::DrawSymbol(page, s.Code, at);
        texts.push_back(s.Text);
    }
    // Noise over the whole page, then boxes that may cover parts of symbols.
    const int level = in.Next();
    const int amplitude = in.Next();
    std::uint32_t seed = static_cast<std::uint32_t>(in.Next() << 8 | in.Next()) * 2654435761u + 1;
    if (level > 0) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                seed = seed * 1103515245u + 12345u;
                if (static_cast<int>((seed >> 8) & 1023) >= level) continue;
                const t::Rgb p = page.At(x, y);
                const int shift = static_cast<int>((seed >> 18) % (2 * amplitude + 1)) - amplitude;
                page.Set(x, y, {Clamp(p.R + shift), Clamp(p.G + shift), Clamp(p.B + shift)});
            }
        }
    }
    for (int box = 0; box < kMostBoxes && in.Left(); ++box) {
        const int x0 = in.Next() * width / 256;
        const int y0 = in.Next() * height / 256;
        const int w = in.Next() / 4;
        const int h = in.Next() / 4;
        const auto grey = static_cast<std::uint8_t>(in.Next());
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x)
                page.Set(x, y, {grey, grey, grey});
        }
    }

    QuietMessageBox port;
    ReadOptions options = ReadOptions::Full();
    options.Locator = ReadOptions::Locate::Anywhere;
    ModuleAnalyzeImage decoder(port, options);
    try {
        decoder.AnalyzeBitmap(page.Bmp24());
    } catch (const DecodeError& error) {
        if (error.Stage() == DecodeStage::None) Fail("a failure that names no stage");
        if (!decoder.Reading().Reads.empty()) Fail("reads reported beside a failure");
        return 0;
    }
    for (const SymbolRead& r : decoder.Reading().Reads) {
        bool drawn = false;
        for (const std::string& text : texts)
            drawn = drawn || r.DecodedText == text;
        if (!drawn) Fail("a read of \"" + r.DecodedText + "\", which no symbol on the page holds");
        // The full profile corrects: a read is intact or corrected, never another text.
        if (!r.Integrity.Checked || r.State == ReadState::Damaged)
            Fail("a read that did not verify");
        if (r.State == ReadState::Intact && !r.Integrity.Intact) Fail("an intact read that is not");
    }
    return 0;
}

// libFuzzer target: the stages from SampleModules on, over an arbitrary module grid and format
// information (the layout is in FuzzInputs.h). The grid is drawn into PixelMask as the bitmap
// reader would leave it, the symbol box is the one the locator would find for it, and the
// stages run as the driver runs them, over one long-lived DecodeContext. Each input must end
// in a result of 1 or -1 with UTF-8 text, or in a DecodeError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decoder/DecodeError.h"
#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/CodewordReader.h"
#include "decoder/decode/IntegrityCheck.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/geometry/BlockLayout.h"
#include "decoder/geometry/FormatInformation.h"
#include "decoder/geometry/FunctionPatterns.h"
#include "decoder/locate/ModuleSampler.h"
#include "decoder/locate/SymbolLocator.h"
#include "fuzz/FuzzInputs.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

// PixelMask with each module `pitch` pixels square inside a light margin; a side below 1
// leaves a one-pixel light picture, since the box then lies outside whatever is drawn.
SymbolBox DrawGrid(DecodeContext& c, const ModuleGridInput& in) {
    const int modules = in.Side > 0 ? in.Side + 2 * in.Margin : 1;
    const int pixels = modules * in.Pitch;
    c.ImageWidth = pixels;
    c.ImageHeight = pixels;
    c.PixelMask.Reset(pixels, pixels, 0);
    for (int row = 0; in.Side > 0 && row < in.Side; ++row) {
        for (int column = 0; column < in.Side; ++column) {
            if (!in.Dark[static_cast<std::size_t>(row) * in.Side + column]) continue;
            for (int dy = 0; dy < in.Pitch; ++dy) {
                const auto line = c.PixelMask.Row((row + in.Margin) * in.Pitch + dy);
                for (int dx = 0; dx < in.Pitch; ++dx)
                    line[static_cast<std::size_t>((column + in.Margin) * in.Pitch + dx)] = 1;
            }
        }
    }
    SymbolBox box;
    box.BoxLeft = in.Margin * in.Pitch;
    box.BoxTop = in.Margin * in.Pitch;
    box.BoxRight = box.BoxLeft + in.Side * in.Pitch - 1;
    box.BoxBottom = box.BoxTop + in.Side * in.Pitch - 1;
    box.ModulePitch = in.Pitch;
    return box;
}

}  // namespace

}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira::decoder;
    using namespace velmira::fuzz;
    static DecodeContext c;
    const ModuleGridInput in = ReadModuleGridInput(std::span<const std::uint8_t>(data, size));
    return RunStages([&] {
        const SymbolBox box = DrawGrid(c, in);
        c.SymbolSize = in.Side;
        c.SymbolHeight = in.Side;
        c.Version = in.Version;
        SampleModules(c, box);
        ReadFormatInformation(c);
        KeepSampledModules(c);
        MarkFunctionPatterns(c, c.Version);
        BuildBlockLayout(c, c.Version, c.EcLevel);
        ReadCodewords(c);
        CheckIntegrity(c);
        // Corrected where it can be; a grid beyond correction still goes on to the segment
        // decoder as it was read, as it does without --correct.
        if (c.Integrity.Correctable) CorrectCodewords(c);
        BuildBitStream(c);
        // Every codeword read from the grid is one byte, and so eight bits of the stream.
        const std::string_view bits = c.BitStream.Text();
        if (bits.size() != 8 * static_cast<std::size_t>(c.DataCodewordCount.Value()) ||
            bits.find_first_not_of("01") != std::string_view::npos) {
            Fail("a bit stream of " + std::to_string(bits.size()) + " characters for " +
                 std::to_string(c.DataCodewordCount.Value()) + " codewords");
        }
        DecodeSegmentsAndCheck(c);
    });
}

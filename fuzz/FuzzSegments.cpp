// libFuzzer target: the bit stream builder and the segment decoder over an arbitrary stream
// and version (the layout is in FuzzInputs.h), on one long-lived DecodeContext. The input's
// whole bytes are first put through BuildBitStream as data codewords, which must spell them
// bit for bit; then the stream, less the bits the input leaves off, is decoded, once in the
// desktop program's reading, once in each byte encoding with ECI headers followed, and once
// more with Hanzi read too. Each decoding must end in a result of 1 or -1 with UTF-8 text, or
// in a DecodeError.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "decoder/DecodeError.h"
#include "decoder/decode/BitStringConversions.h"
#include "decoder/decode/SegmentDecoder.h"
#include "decoder/designed/DecodeContext.h"
#include "fuzz/FuzzInputs.h"

namespace velmira::fuzz {

using namespace velmira::decoder;

namespace {

// BuildBitStream over the input's codewords must give the same bits as the input itself.
void CheckBitStreamBuilder(DecodeContext& c, const SegmentInput& in) {
    if (in.Codewords.empty() || in.Codewords.size() > 4096) return;
    const auto count = static_cast<long long>(in.Codewords.size());
    c.DataCodewordCount = count;
    c.DataCodewords.Reset(count);
    for (long long m = 0; m < count; ++m)
        c.DataCodewords[m] = in.Codewords[static_cast<std::size_t>(m)];
    BuildBitStream(c);
    const std::string_view built = c.BitStream.Text();
    if (built.size() != in.Codewords.size() * 8 || built.substr(0, in.Bits.size()) != in.Bits) {
        Fail("BuildBitStream spells " + std::to_string(count) + " codewords as \"" +
             std::string(built.substr(0, 64)) + "...\"");
    }
}

}  // namespace

}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira::decoder;
    using namespace velmira::fuzz;
    static DecodeContext c;
    const SegmentInput in = ReadSegmentInput(std::span<const std::uint8_t>(data, size));
    RunStages([&] { CheckBitStreamBuilder(c, in); });
    const TextSettings readings[] = {{},
                                     {ByteEncoding::ShiftJis, true},
                                     {ByteEncoding::Utf8, true},
                                     {ByteEncoding::Iso8859_1, true},
                                     {ByteEncoding::Auto, true},
                                     {ByteEncoding::Auto, true, true},
                                     {ByteEncoding::Auto, true, true, true}};
    for (const TextSettings& reading : readings) {
        RunStages([&] {
            c.Text = reading;
            c.Version = in.Version;
            c.BitStream.Clear();
            c.BitStream.Append(in.Bits);
            DecodeSegmentsAndCheck(c);
        });
    }
    return 0;
}

#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoder/AnalyzeResult.h"
#include "decoder/DecodeContext.h"
#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"

namespace velmira::decoder {

// How the symbol is found and its modules read. Exact takes one pixel a module of a whole
// number of pixels (1 to 10); Scaled reads modules of any real size from about 1.2 pixels, as
// in a symbol shown zoomed or resized, and stages after sampling run as with Exact.
enum class Sampling { Exact, Scaled };

// How a decoder reads, beyond what every read does.
struct ReadOptions {
    // Correct before decoding: the format information from the nearer of its two copies and
    // the data codewords through their Reed-Solomon blocks. A symbol beyond correction is a
    // Damaged error; an intact one reads exactly as without.
    bool Correct = false;
    // How byte segments and ECI headers are read; the default is Shift-JIS, ECI unread.
    TextSettings Text;
    Sampling Sampler = Sampling::Exact;
};

// The decoder: one DecodeContext and the stages that run over it. Two decoders share
// nothing, so each thread may own one. Any failure other than a size rejection is raised as
// a DecodeError whose Stage() names where it happened.
class ModuleAnalyzeImage {
public:
    using Sampling = decoder::Sampling;

    explicit ModuleAnalyzeImage(MessageBoxPort& messages, ReadOptions options = {});

    // The sampler for the reads from now on, for a tool that tries both on one decoder.
    void SetSampling(Sampling sampling) { options_.Sampler = sampling; }
    Sampling CurrentSampling() const { return options_.Sampler; }

    // Reads and decodes the 24-bit BMP file at `path`.
    std::int16_t AnalyzeImage(const std::string& path);
    // The same, for the bytes of a BMP file already in memory.
    std::int16_t AnalyzeBitmap(std::span<const std::uint8_t> fileBytes);

    // Raises the DecodeError, stage included, that AnalyzeImage would raise for a BMP of
    // width × height pixels because of its size alone; returns when that size can be read.
    static void RefuseUnreadableSize(long long width, long long height);

    const DecodeContext& Context() const { return context_; }
    DecodeContext& Context() { return context_; }
    const std::string& DecodedText() const { return context_.DecodedText; }

private:
    void BeginRead();
    std::int16_t AnalyzeBinarized();

    DecodeContext context_;
    MessageBoxPort& messages_;
    ReadOptions options_;
};

}  // namespace velmira::decoder

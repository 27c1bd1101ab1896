#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoder/DecodeContext.h"
#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"

namespace velmira {

// The decoder: one DecodeContext and the stages that run over it. Two decoders share
// nothing, so each thread may own one.
//
// AnalyzeImage returns 0 after a size rejection (the warning has been shown through the port
// and DecodedText is not to be shown), 1 when the data ended at a terminator or ran out, and
// -1 when decoding stopped at an unsupported mode indicator (ECI, structured append, FNC1 or
// a damaged indicator). Any other failure is raised as a DecodeError whose Stage() names
// where it happened.
class ModuleAnalyzeImage {
public:
    // How the symbol is found and its modules read. Exact takes one pixel a module of a whole
    // number of pixels (1 to 10); Scaled reads modules of any real size from about 1.2 pixels,
    // as in a symbol shown zoomed or resized, and stages after sampling run as with Exact.
    enum class Sampling { Exact, Scaled };

    explicit ModuleAnalyzeImage(MessageBoxPort& messages);

    void SetSampling(Sampling sampling) { sampling_ = sampling; }
    Sampling CurrentSampling() const { return sampling_; }

    // Reads and decodes the 24-bit BMP file at `path`.
    std::int16_t AnalyzeImage(const std::string& path);
    // The same, for the bytes of a BMP file already in memory.
    std::int16_t AnalyzeBitmap(std::span<const std::uint8_t> fileBytes);

    const DecodeContext& Context() const { return context_; }
    DecodeContext& Context() { return context_; }
    const std::string& DecodedText() const { return context_.DecodedText; }

private:
    std::int16_t AnalyzeBinarized();

    DecodeContext context_;
    MessageBoxPort& messages_;
    Sampling sampling_ = Sampling::Exact;
};

}  // namespace velmira

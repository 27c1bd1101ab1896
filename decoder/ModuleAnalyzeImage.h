#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "decoder/AnalyzeResult.h"
#include "decoder/DecodeContext.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/support/DecodeError.h"

namespace velmira::decoder {

// The decoder: one DecodeContext and the stages that run over it. Two decoders share
// nothing, so each thread may own one. Any failure other than a size rejection is raised as
// a DecodeError whose Stage() names where it happened.
class ModuleAnalyzeImage {
public:
    // `text` says how byte segments and ECI headers are read; the default is Shift-JIS.
    explicit ModuleAnalyzeImage(MessageBoxPort& messages, TextSettings text = {});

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
    std::int16_t AnalyzeBinarized();

    DecodeContext context_;
    MessageBoxPort& messages_;
};

}  // namespace velmira::decoder

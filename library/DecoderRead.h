#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "velmira/Reader.h"

namespace velmira::library {

// What the library hands the decoder: the bytes of a picture or document file, or pixels
// already checked by CheckedView.
struct DecoderInput {
    enum class Kind { File, Pixels };
    Kind Of = Kind::File;
    std::span<const std::uint8_t> File;
    ImageView Pixels;
    std::string Name;  // what Qt's fatal message names: the path, or "pixels"
};

// The one place that knows the decoder and the picture readers: reads `input` under
// `options` into the library's result. Never throws for a picture or document that cannot be
// read; the result says why.
ReadResult ReadWithDecoder(const DecoderInput& input, const ReadOptions& options);

// A read that failed, and why.
ReadResult Failed(std::string error);

}  // namespace velmira::library

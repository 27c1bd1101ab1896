#pragma once

#include "decoder/DecodeContext.h"
#include "decoder/DecodeError.h"
#include "decoder/ModuleAnalyzeImage.h"

namespace velmira::picture {

// What a read that raised a DecodeError says of the picture, for a front end that tells a
// person "no symbol" apart from "a damaged symbol" and from a picture it could not read.
enum class FailedRead {
    PictureUnread,  // refused before the first stage, or by the bitmap reader
    NothingFound,   // read, and nothing in it could be taken for a symbol
    SymbolFound,    // a symbol was found, but not read
};

// The exact locator found a symbol when it sampled one; the anywhere locator, when three
// finder patterns lay as a symbol's.
FailedRead ClassifyFailedRead(const decoder::DecodeError& error,
                              const decoder::DecodeContext& context,
                              const decoder::ReadOptions& read);

}  // namespace velmira::picture

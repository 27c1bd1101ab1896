#pragma once

#include <string>

#include "decoder/DecodeContext.h"

namespace velmira::cli {

// DIR/<the file's base name>.annotated.png, and DIR/stdin.annotated.png for "-".
std::string AnnotationPath(const std::string& dir, const std::string& file);

// The picture of a read, for a person to look at: the module grid as sampled, 8 pixels a
// module inside a light border of 4 modules; function modules tinted by kind, dark and light
// kept apart (a dark tint is dark to the decoder's threshold, a light one light), data
// modules black and white; the codewords of damaged blocks outlined and each codeword found
// in error filled in red. The outlines keep off the pixels a sampler reads, so the picture
// of a clean symbol is itself a clean symbol. Creates the directory when it is missing;
// throws PictureError when the file cannot be written.
void WriteAnnotation(const decoder::DecodeContext& context, const std::string& path);

}  // namespace velmira::cli

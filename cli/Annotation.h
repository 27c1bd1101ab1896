#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/FileList.h"
#include "decoder/SymbolRead.h"
#include "decoder/designed/DecodeContext.h"

namespace velmira::cli {

// Where the annotated picture of `file` goes under the --annotate directory: the file's path
// relative to the current directory, with ".annotated.png" after it, so that a file found in
// a walk keeps the folder it was named by and the folders below. The path is taken as written,
// "." and ".." resolved by name; a path outside the current directory is its absolute path
// without the leading '/'. Standard input ("-") is "stdin.annotated.png". Never leads out of
// the directory. A page of a document gets ".pN" before that suffix
// ("invoice.pdf.p3.annotated.png").
std::string AnnotationName(const std::string& file, std::optional<int> page = std::nullopt);

// The picture of a read, for a person to look at: the module grid as sampled, 8 pixels a
// module inside a light border of 4 modules; function modules tinted by kind, dark and light
// kept apart (a dark tint is dark to the decoder's threshold, a light one light), data
// modules black and white; the codewords of damaged blocks outlined and each codeword found
// in error filled in red. The outlines keep off the pixels a sampler reads, so the picture
// of a clean symbol is itself a clean symbol. Written as `dir`/AnnotationName(file) through
// picture::WriteFileSafely, which makes the directories; a name that is one of `inputs` (when
// given) is not replaced. Throws PictureError when the picture cannot be written.
void WriteAnnotation(int version, const decoder::IntegrityReport& integrity,
                     const decoder::Grid2D<std::int16_t>& modules, const std::string& dir,
                     const std::string& file, const InputSet* inputs);

// The picture of a page whose symbols the anywhere locator read: the page in grey, lightened
// so that its own marks stay light, enlarged by a whole factor that gives each module about
// 8 pixels (within a bound on the picture's size); each symbol of `reads` painted
// over it at its position as WriteAnnotation paints a symbol alone, framed in a light tint
// one module outside it and numbered 1, 2, 3 in reading order above it. Written as
// WriteAnnotation writes.
// A document's page `pageNumber` is written as AnnotationName(file, pageNumber).
void WritePageAnnotation(const decoder::Grid2D<std::uint8_t>& page,
                         const std::vector<decoder::SymbolRead>& reads, const std::string& dir,
                         const std::string& file, const InputSet* inputs,
                         std::optional<int> pageNumber = std::nullopt);

}  // namespace velmira::cli

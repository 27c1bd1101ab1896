#pragma once

#include <cstddef>
#include <cstdint>

namespace velmira::fuzz {

enum class DocumentRoad { Pdf, Svg };

// Qt set up as velmira-decode sets it up (picture::QtReadingProcess), from
// LLVMFuzzerInitialize, on the thread that runs the inputs.
void SetUpAsTheReader();

// Reads the bytes as velmira-decode reads a FILE of them: through the command-line reader's own
// FileDecoder, with the options of `velmira-decode --pages 1-3 --memory-limit LIMIT -`. Bytes
// that are not a document of `road`'s kind are left to the other targets. A file's error is
// an outcome like any read; a symbol read that is not verified, text that is not UTF-8, a
// page outside those chosen or an internal error is a finding.
int ReadDocumentInput(const std::uint8_t* data, std::size_t size, DocumentRoad road);

}  // namespace velmira::fuzz

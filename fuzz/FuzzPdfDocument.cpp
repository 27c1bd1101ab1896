// libFuzzer target: any bytes that begin as a PDF, read as velmira-decode reads a FILE of them
// (FuzzDocuments.h): opened by poppler and read page by page. Poppler itself is not
// instrumented; what is fuzzed is the road from its pages to the decoder, under the memory
// limit given.

#include "fuzz/FuzzDocuments.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velmira::fuzz::SetUpAsTheReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return velmira::fuzz::ReadDocumentInput(data, size, velmira::fuzz::DocumentRoad::Pdf);
}

// libFuzzer target: any bytes whose root element is `svg`, read as velmira-decode reads a FILE
// of them (FuzzDocuments.h): its external references taken out, the rest drawn by Qt's
// renderer on the offscreen platform, text and all, then read.

#include "fuzz/FuzzDocuments.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velmira::fuzz::SetUpAsTheReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return velmira::fuzz::ReadDocumentInput(data, size, velmira::fuzz::DocumentRoad::Svg);
}

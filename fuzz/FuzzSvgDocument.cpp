// libFuzzer target: any bytes as an SVG, its external references taken out and the rest
// drawn by Qt's renderer, then read as velmira-decode reads an SVG (FuzzDocuments.h).

#include "fuzz/FuzzDocuments.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    velmira::fuzz::SetUpAsTheReader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return velmira::fuzz::ReadDocumentInput(data, size, velmira::fuzz::DocumentRoad::Svg);
}

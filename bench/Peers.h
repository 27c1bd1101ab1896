#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchPictures.h"

namespace velmira::bench {

// A general-purpose reader that a user would otherwise pick, called through its public API on
// the same pixels in grey, restricted to QR Code. Read gives the text of the symbol found, or
// none.
struct PeerReader {
    std::string Name;
    std::function<std::optional<std::string>(const GreyPicture&)> Read;
};

// The peers this benchmark was built with; each is optional at build time.
std::vector<PeerReader> PeerReaders();

// One line for each peer that was left out, saying why.
std::vector<std::string> MissingPeers();

// zxing-cpp: default hints, and with isPure.
std::vector<PeerReader> ZxingReaders();
// zxing-cpp's ReadBarcodes, QR Code only, default hints: the texts of every symbol found.
std::vector<std::string> ZxingReadAll(const GreyPicture& picture);
// zbar's image scanner.
std::vector<PeerReader> ZbarReaders();

}  // namespace velmira::bench

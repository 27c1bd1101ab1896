// zxing-cpp 1.4 through its public API. The library is built with UTF-8 text, so ZX_USE_UTF8
// is defined for this file by the build, before any of its headers.
#include <ZXing/ReadBarcode.h>

#include "bench/Peers.h"

namespace velmira::bench {

namespace {

PeerReader Reader(std::string name, bool pure) {
    const auto hints =
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode).setIsPure(pure);
    return {std::move(name), [hints](const GreyPicture& p) -> std::optional<std::string> {
                const ZXing::ImageView view(p.Pixels.data(), p.Width, p.Height,
                                            ZXing::ImageFormat::Lum);
                const ZXing::Result result = ZXing::ReadBarcode(view, hints);
                if (!result.isValid()) return std::nullopt;
                return result.text();
            }};
}

}  // namespace

std::vector<std::string> ZxingReadAll(const GreyPicture& p) {
    static const auto hints = ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::ImageView view(p.Pixels.data(), p.Width, p.Height, ZXing::ImageFormat::Lum);
    std::vector<std::string> texts;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        if (result.isValid()) texts.push_back(result.text());
    }
    return texts;
}

std::vector<PeerReader> ZxingReaders() {
    return {Reader("zxing", false), Reader("zxing-pure", true)};
}

}  // namespace velmira::bench

// zbar through its C API, in a file of its own: its C++ header clashes with zxing-cpp's names.
#include <zbar.h>

#include <memory>

#include "bench/Peers.h"

namespace velmira::bench {

namespace {

using Scanner =
    std::unique_ptr<zbar::zbar_image_scanner_t, decltype(&zbar::zbar_image_scanner_destroy)>;

std::optional<std::string> Scan(zbar::zbar_image_scanner_t* scanner, const GreyPicture& p) {
    const std::unique_ptr<zbar::zbar_image_t, decltype(&zbar::zbar_image_destroy)> image(
        zbar::zbar_image_create(), &zbar::zbar_image_destroy);
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), static_cast<unsigned>(p.Width),
                              static_cast<unsigned>(p.Height));
    // The pixels stay the caller's: no cleanup handler.
    zbar::zbar_image_set_data(image.get(), p.Pixels.data(), p.Pixels.size(), nullptr);
    if (zbar::zbar_scan_image(scanner, image.get()) <= 0) return std::nullopt;
    const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get());
    if (symbol == nullptr) return std::nullopt;
    return std::string(zbar::zbar_symbol_get_data(symbol),
                       zbar::zbar_symbol_get_data_length(symbol));
}

}  // namespace

std::vector<PeerReader> ZbarReaders() {
    auto scanner = std::make_shared<Scanner>(zbar::zbar_image_scanner_create(),
                                             &zbar::zbar_image_scanner_destroy);
    // QR Code only: every symbology off, then QR Code on.
    zbar::zbar_image_scanner_set_config(scanner->get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner->get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE,
                                        1);
    return {{"zbar", [scanner](const GreyPicture& p) { return Scan(scanner->get(), p); }}};
}

}  // namespace velmira::bench

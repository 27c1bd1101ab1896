#include "picture/RowsLoaders.h"

namespace velmira::picture {

std::unique_ptr<RowsPicture> OpenTiffRows(std::span<const std::uint8_t>, const AdmitLoad&,
                                          PictureBuffers&) {
    return nullptr;
}

}  // namespace velmira::picture

#include "picture/RowsLoaders.h"

namespace velmira::picture {

std::unique_ptr<RowsPicture> OpenBmpRows(std::span<const std::uint8_t>, const AdmitLoad&,
                                         PictureBuffers&) {
    return nullptr;
}

}  // namespace velmira::picture

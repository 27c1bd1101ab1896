#pragma once

#include <memory>
#include <span>

#include "picture/PictureRows.h"

namespace velmira::picture {

// The loaders behind OpenRowsPicture, one a format, each as OpenRowsPicture describes: none
// for bytes that are not of its format, or of a form of it that it leaves to Qt.
std::unique_ptr<RowsPicture> OpenPngRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers);
std::unique_ptr<RowsPicture> OpenJpegRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers);
std::unique_ptr<RowsPicture> OpenGifRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers);
std::unique_ptr<RowsPicture> OpenWebpRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers);
std::unique_ptr<RowsPicture> OpenTiffRows(std::span<const std::uint8_t> fileBytes,
                                          const AdmitLoad& admit, PictureBuffers& buffers);
std::unique_ptr<RowsPicture> OpenBmpRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers);

}  // namespace velmira::picture

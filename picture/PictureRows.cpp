/*
 * Lends the loaders reusable memory and finds the loader that takes a file.
 */
#include "picture/PictureRows.h"

#include "picture/RowsLoaders.h"

namespace velmira::picture {

std::span<std::uint8_t> PictureBuffers::Take(Slot slot, std::size_t bytes) {
    const auto k = static_cast<std::size_t>(slot);
    // The old block is freed before the larger one is asked for, so the two are never held
    // together, and the size is zeroed so that a failed allocation leaves the slot empty. Growth
    // invalidates spans taken earlier from the same slot.
    if (bytes > sizes_[k]) {
        data_[k].reset();
        sizes_[k] = 0;
        // Not value-initialised: the loader writes what it reads.
        data_[k].reset(new std::uint8_t[bytes]);
        sizes_[k] = bytes;
    }
    return {data_[k].get(), bytes};
}

std::uint64_t PictureBuffers::HeldBytes() const {
    std::uint64_t held = 0;
    for (const std::size_t size : sizes_)
        held += size;
    return held;
}

void PictureBuffers::Release() {
    for (std::size_t k = 0; k < kSlots; ++k) {
        data_[k].reset();
        sizes_[k] = 0;
    }
}

std::unique_ptr<RowsPicture> OpenRowsPicture(std::span<const std::uint8_t> fileBytes,
                                             const AdmitLoad& admit, PictureBuffers& buffers) {
    // A null result passes the file to the next loader; an exception ends the search.
    for (const auto open :
         {OpenPngRows, OpenJpegRows, OpenGifRows, OpenWebpRows, OpenTiffRows, OpenBmpRows}) {
        if (std::unique_ptr<RowsPicture> picture = open(fileBytes, admit, buffers)) return picture;
    }
    return nullptr;
}

}  // namespace velmira::picture

#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "decoder/locate/LuminanceReader.h"
#include "picture/PictureLoad.h"

namespace velmira::picture {

// The memory a worker keeps for decoding pictures, from one file to the next: each slot grows
// to the most asked of it and is written, never cleared, so that no picture pays for zeroing
// or faulting in memory that an earlier one already had.
class PictureBuffers {
public:
    enum class Slot {
        Inflated,  // a PNG's whole inflated stream
        Rows,      // rows decoded before they reach the decoder
        Scratch,   // a loader's own working memory
    };
    static constexpr std::size_t kSlots = 3;

    // At least `bytes` bytes of the slot, its contents whatever they were.
    std::span<std::uint8_t> Take(Slot slot, std::size_t bytes);
    // What the slots hold now.
    std::uint64_t HeldBytes() const;
    // Lets go of every slot.
    void Release();

private:
    std::array<std::unique_ptr<std::uint8_t[]>, kSlots> data_{};
    std::array<std::size_t, kSlots> sizes_{};
};

// A picture whose header has been read, refused or admitted, and whose pixels are to be
// decoded row by row into the decoder's grids.
class RowsPicture {
public:
    virtual ~RowsPicture() = default;

    // The size the rows are given at: the picture's, divided by Shrink().
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Gives every row to `sink`, once each, at the size above. Throws PictureError where the
    // pixels do not decode.
    virtual void Decode(decoder::PixelSink& sink) = 0;

    // By how much the rows are made smaller than the picture: 1, or for a picture whose
    // format can be decoded smaller at little cost (a JPEG's DCT scaling) 2, 4 or 8.
    virtual int Shrink() const { return 1; }
    // Asks for rows smaller by `factor`; false, and nothing changed, where the picture cannot.
    virtual bool ShrinkBy(int factor) { return factor == 1; }
};

// A picture file opened for the full profile's rows, without Qt: its header read, a size the
// decoder can never read refused with the decoder's DecodeError, and `admit` (when set) told
// what the load takes, all before any pixel is decoded. None for a file these loaders leave to
// Qt: a format they do not take, or a form of one that they leave. Throws PictureError for a
// file of their format that does not load. The picture reads from `fileBytes` and `buffers`,
// which outlive it.
std::unique_ptr<RowsPicture> OpenRowsPicture(std::span<const std::uint8_t> fileBytes,
                                             const AdmitLoad& admit, PictureBuffers& buffers);

}  // namespace velmira::picture

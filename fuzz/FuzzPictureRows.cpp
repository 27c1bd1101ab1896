// libFuzzer target: any bytes, their pictures counted (CountPictures: giflib, libtiff), then
// opened by the full profile's loaders (OpenRowsPicture: PNG,
// JPEG, GIF, WebP, TIFF and BMP, through libdeflate, libjpeg-turbo, giflib, libwebp, libtiff
// and the BMP's own rows) and read by the decoder's AnalyzeRows, as velmira-decode reads a
// picture FILE in the full profile. A picture is admitted only while its load and decoding
// take at most kBudgetBytes, as --memory-limit admits one. Each input must end in a result, a
// PictureError or the decoder's DecodeError, or be left to Qt (no picture). Beyond what the
// sanitizers watch, these are findings too:
//   - a picture of no size, or whose loader gives rows other than its height;
//   - buffers grown past what the load was admitted for;
//   - an anywhere read whose integrity check did not pass (intact, or corrected as the full
//     profile corrects), or text that is not UTF-8.
// The decoder and the loaders' buffers live for the whole run, as a worker's do.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/ModuleAnalyzeImage.h"
#include "fuzz/FuzzInputs.h"
#include "picture/PictureError.h"
#include "picture/PictureLoad.h"
#include "picture/PictureRows.h"
#include "picture/PictureSignature.h"

namespace velmira::fuzz {
namespace {

using namespace velmira::decoder;

// About a megapixel: a picture the decoder reads in well under a second under the sanitizers.
constexpr std::uint64_t kBudgetBytes = std::uint64_t{8} << 20;

struct Harness {
    QuietMessageBox Port;
    ModuleAnalyzeImage Decoder{Port, ReadOptions::ForProfile(ReadOptions::Profile::Full)};
    picture::PictureBuffers Buffers;
};

Harness& State() {
    static Harness harness;
    return harness;
}

}  // namespace
}  // namespace velmira::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velmira;
    using namespace velmira::fuzz;
    Harness& h = State();
    const std::span<const std::uint8_t> bytes(data, size);
    std::uint64_t admitted = 0;
    const std::uint64_t heldBefore = h.Buffers.HeldBytes();
    const picture::AdmitLoad admit = [&](const picture::PictureLoad& load) {
        if (picture::DecodingBytes(load) > kBudgetBytes)
            throw picture::PictureError("over the budget");
        admitted = load.BmpBytes;
    };
    try {
        // Counted as ReadBytes counts a file that may hold several pictures, without Qt.
        if (picture::CountPictures(bytes) < 1) Fail("a file of no pictures");
        const std::unique_ptr<picture::RowsPicture> rows =
            picture::OpenRowsPicture(bytes, admit, h.Buffers);
        if (!rows) return 0;
        if (rows->Width() < 1 || rows->Height() < 1) Fail("a picture of no size");
        if (admitted == 0) Fail("a picture opened without being admitted");
        // What the buffers hold beyond those of earlier, larger pictures is this one's.
        if (h.Buffers.HeldBytes() > heldBefore + admitted) {
            Fail("buffers grown by " + std::to_string(h.Buffers.HeldBytes() - heldBefore) +
                 " bytes for a load admitted for " + std::to_string(admitted));
        }
        const int width = rows->Width();
        const int height = rows->Height();
        long long given = 0;
        const std::int16_t result = h.Decoder.AnalyzeRows(width, height, [&](PixelSink& sink) {
            rows->Decode(sink);
            given = sink.RowsGiven();
        });
        if (given != height) {
            Fail("the loader gave " + std::to_string(given) + " rows of " + std::to_string(height));
        }
        if (result != kResultRejected && !IsUtf8(h.Decoder.DecodedText())) {
            Fail("decoded text is not UTF-8");
        }
        for (const SymbolRead& read : h.Decoder.Reading().Reads) {
            if (read.Locator == LocatorKind::Anywhere &&
                (!read.Integrity.Checked ||
                 StateOf(read.Integrity, h.Decoder.Options().Correct) == ReadState::Damaged)) {
                Fail("an anywhere read whose integrity check did not pass");
            }
        }
    } catch (const picture::PictureError&) {
    } catch (const DecodeError& error) {
        if (error.Stage() == DecodeStage::None) Fail("a failure that names no stage");
    }
    return 0;
}

#include <gif_lib.h>

#include <algorithm>
#include <array>

#include "picture/DecodedRows.h"
#include "picture/GifPictures.h"
#include "picture/RowsLoaders.h"

namespace velmira::picture {

namespace {

// A pixel as Qt's GIF reader holds it: A R G B, 8 bits each. Its reader gives a pixel it
// cannot colour, and the transparent colour, this value: no alpha, white beneath.
constexpr std::uint32_t kTransparent = 0x00ffffff;
constexpr std::uint32_t kOpaque = 0xff000000;

// The first picture of a GIF as today's road draws it: its frame's colour indexes, and
// what each index and the pixels around the frame become.
class GifRows final : public RowsPicture {
public:
    struct Screen {
        int Width = 0, Height = 0;                               // the picture's size
        int Left = 0, Top = 0, FrameWidth = 0, FrameHeight = 0;  // its frame within it
        std::array<std::uint8_t, 3 * 256> Colours{};             // R G B of each index, composited
        std::array<std::uint8_t, 3> Around{};                    // R G B about the frame
        bool Grey = false;                                       // every colour above a grey
    };

    GifRows(const Screen& screen, const std::uint8_t* indexes, std::span<std::uint8_t> row)
        : screen_(screen), indexes_(indexes), row_(row) {}

    int Width() const override { return screen_.Width; }
    int Height() const override { return screen_.Height; }
    void Decode(decoder::PixelSink& sink) override {
        if (screen_.Grey) {
            DecodeAs<1>(sink, decoder::PixelFormat::Grey8);
        } else {
            DecodeAs<3>(sink, decoder::PixelFormat::Rgb8);
        }
    }

private:
    // Rows of `Channels` bytes a pixel: the grey level, or R G B.
    template <int Channels>
    void DecodeAs(decoder::PixelSink& sink, decoder::PixelFormat format) {
        const auto put = [](std::uint8_t* at, const std::uint8_t* rgb) {
            for (int c = 0; c < Channels; ++c)
                at[c] = rgb[c];
        };
        const auto width = static_cast<std::size_t>(screen_.Width);
        const auto left = static_cast<std::size_t>(screen_.Left);
        const auto right = left + static_cast<std::size_t>(screen_.FrameWidth);
        std::uint8_t* const row = row_.data();
        // The pixels about the frame, written once: the rows above and below it, and each
        // row's ends beside it, stay as they are.
        for (std::size_t x = 0; x < width; ++x)
            put(row + Channels * x, screen_.Around.data());
        for (int y = 0; y < screen_.Height; ++y) {
            if (y >= screen_.Top && y < screen_.Top + screen_.FrameHeight) {
                const std::uint8_t* index =
                    indexes_ + static_cast<std::size_t>(y - screen_.Top) *
                                   static_cast<std::size_t>(screen_.FrameWidth);
                for (std::size_t x = left; x < right; ++x)
                    put(row + Channels * x, &screen_.Colours[3 * std::size_t{*index++}]);
            } else if (y == screen_.Top + screen_.FrameHeight) {
                for (std::size_t x = left; x < right; ++x)
                    put(row + Channels * x, screen_.Around.data());
            }
            sink.Row(y, row, format);
        }
    }

    Screen screen_;
    const std::uint8_t* indexes_;
    std::span<std::uint8_t> row_;
};

// An A R G B pixel as the decoder's BMP has it: laid over white where the picture holds
// transparency, its colour alone where it does not.
void Composite(std::uint32_t argb, bool transparency, std::uint8_t* rgb) {
    PutOverWhiteRgb(rgb, static_cast<int>(argb >> 16 & 0xff), static_cast<int>(argb >> 8 & 0xff),
                    static_cast<int>(argb & 0xff),
                    transparency ? static_cast<int>(argb >> 24) : 255);
}

}  // namespace

std::unique_ptr<RowsPicture> OpenGifRows(std::span<const std::uint8_t> fileBytes,
                                         const AdmitLoad& admit, PictureBuffers& buffers) {
    if (!IsGif(fileBytes)) return nullptr;
    GifReading gif(fileBytes);
    if (!gif.Open()) return nullptr;
    GifFileType* file = gif.File();

    // The records before the first frame; a Graphic Control Extension may name its
    // transparent index. Anything giflib refuses is left to Qt, which words it as before.
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(file, &type) == GIF_ERROR) return nullptr;
        if (type == IMAGE_DESC_RECORD_TYPE) break;
        if (type != EXTENSION_RECORD_TYPE) return nullptr;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(file, &code, &block) == GIF_ERROR) return nullptr;
        if (code == GRAPHICS_EXT_FUNC_CODE) {
            if (!block || block[0] != 4) return nullptr;
            transparent = (block[1] & 1) != 0 ? block[4] : -1;
        }
        while (block) {
            if (DGifGetExtensionNext(file, &block) == GIF_ERROR) return nullptr;
        }
    }
    if (DGifGetImageHeader(file) == GIF_ERROR) return nullptr;
    const GifImageDesc& frame = file->Image;

    // The picture's size as Qt's reader takes it: a logical screen more than ten times the
    // frame (and 200 px) is not believed, and one of no size is the frame's.
    GifRows::Screen screen;
    screen.Left = frame.Left;
    screen.Top = frame.Top;
    screen.FrameWidth = frame.Width;
    screen.FrameHeight = frame.Height;
    screen.Width = file->SWidth;
    screen.Height = file->SHeight;
    if (screen.Width / 10 > std::max(frame.Width, 200) || screen.Width <= 0)
        screen.Width = frame.Left + frame.Width;
    if (screen.Height / 10 > std::max(frame.Height, 200) || screen.Height <= 0)
        screen.Height = frame.Top + frame.Height;
    // A frame that reaches out of the picture is clipped by Qt's reader, and an interlaced
    // one of fewer than 5 rows drawn in an order of its own: both are left to it.
    if (frame.Width < 1 || frame.Height < 1 || frame.Left + frame.Width > screen.Width ||
        frame.Top + frame.Height > screen.Height || (frame.Interlace && frame.Height < 5)) {
        return nullptr;
    }
    const bool fullSize = frame.Left == 0 && frame.Top == 0 && frame.Width == screen.Width &&
                          frame.Height == screen.Height;
    const std::uint8_t packed = fileBytes[10];
    const bool globalMap = (packed & 0x80) != 0;
    const bool localMap = frame.ColorMap != nullptr;
    // Qt fills the picture about a smaller frame with the background colour of a colour
    // table it has not read yet when the frame brings its own.
    if (!fullSize && transparent < 0 && globalMap && localMap) return nullptr;

    // Each index as Qt's reader colours it: from the frame's table, or else the picture's;
    // an index past the table's end transparent, and without a table 0.
    const ColorMapObject* map = localMap ? frame.ColorMap : (globalMap ? file->SColorMap : nullptr);
    const int colours = localMap ? frame.ColorMap->ColorCount : 2 << (packed & 7);
    const auto colour = [&](int index) -> std::uint32_t {
        std::uint32_t argb = 0;
        if (index > colours) {
            argb = kTransparent;
        } else if (map) {
            // The entry after a table's last is Qt's transparent one.
            if (index >= colours || index >= map->ColorCount) {
                argb = kTransparent;
            } else {
                const GifColorType& c = map->Colors[index];
                argb = kOpaque | std::uint32_t{c.Red} << 16 | std::uint32_t{c.Green} << 8 | c.Blue;
            }
        }
        return index == transparent ? argb & kTransparent : argb;
    };
    // Qt's picture is zeros where nothing is drawn; about a smaller frame, the transparent
    // colour or the background's.
    std::uint32_t around = 0;
    if (!fullSize) {
        if (transparent >= 0) {
            around = colour(transparent);
        } else if (globalMap) {
            around = colour(fileBytes[11]);
        }
    }
    // The picture holds transparency (Qt's ARGB32) where the frame names a transparent index.
    const bool transparency = transparent >= 0;
    Composite(around, transparency, screen.Around.data());
    screen.Grey = screen.Around[0] == screen.Around[1] && screen.Around[1] == screen.Around[2];
    for (int index = 0; index < 256; ++index) {
        std::uint8_t* rgb = &screen.Colours[3 * static_cast<std::size_t>(index)];
        if (index == transparent) {
            std::copy(screen.Around.begin(), screen.Around.end(), rgb);
        } else {
            Composite(colour(index), transparency, rgb);
        }
        screen.Grey = screen.Grey && rgb[0] == rgb[1] && rgb[1] == rgb[2];
    }

    const std::size_t framePixels =
        static_cast<std::size_t>(frame.Width) * static_cast<std::size_t>(frame.Height);
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(screen.Width);
    AdmitRows(screen.Width, screen.Height, framePixels + rowBytes, admit);
    const std::span<std::uint8_t> indexes =
        buffers.Take(PictureBuffers::Slot::Scratch, framePixels);
    // An interlaced frame stores every eighth row from the first, every eighth from the
    // fifth, every fourth from the third, then every second from the second.
    constexpr int kPassStart[] = {0, 4, 2, 1};
    constexpr int kPassStep[] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int step = frame.Interlace ? kPassStep[pass] : 1;
        for (int y = frame.Interlace ? kPassStart[pass] : 0; y < frame.Height; y += step) {
            GifPixelType* line = indexes.data() + static_cast<std::size_t>(y) *
                                                      static_cast<std::size_t>(frame.Width);
            if (DGifGetLine(file, line, frame.Width) == GIF_ERROR) return nullptr;
        }
    }
    return std::make_unique<GifRows>(screen, indexes.data(),
                                     buffers.Take(PictureBuffers::Slot::Rows, rowBytes));
}

}  // namespace velmira::picture

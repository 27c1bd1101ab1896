#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "decoder/AnalyzeResult.h"
#include "decoder/DecodeError.h"
#include "decoder/MessageBoxPort.h"
#include "decoder/decode/DecodeSymbol.h"
#include "decoder/designed/DecodeContext.h"
#include "decoder/locate/LuminanceReader.h"
#include "decoder/locate/PictureReading.h"

namespace velmira::decoder {

struct LocatorPicture;

// How the symbol is found and its modules read. Exact takes one pixel a module of a whole
// number of pixels (1 to 10); Scaled reads modules of any real size from about 1.2 pixels, as
// in a symbol shown zoomed or resized, and stages after sampling run as with Exact.
enum class Sampling { Exact, Scaled };

// How a decoder reads, beyond what every read does.
struct ReadOptions {
    // Where the symbol is looked for.
    // - Exact: the designed locator, which takes the box of every dark pixel as the symbol,
    //   so the symbol must be alone in the picture.
    // - Anywhere: finder patterns anywhere in the picture, upright or turned by quarter turns,
    //   mirrored, light on dark; every symbol whose integrity check passes is read, the rest
    //   are dropped. Nothing read is a NoFinder or Damaged error.
    // - Auto: Exact, and when that gives no read that passes the check, Anywhere; when neither
    //   does, Exact's outcome, its error and (as Outcomes has it) its rejection included.
    enum class Locate { Exact, Anywhere, Auto };
    // The two ways of reading that the front ends offer. Designed: the exact locator,
    // Shift-JIS, and ECI, FNC1, structured append or Hanzi giving kResultUnsupportedMode.
    // Full: Auto, byte data read as Auto, ECI headers followed, Hanzi and Structured Append
    // headers read and its own Outcomes, with correction on.
    enum class Profile { Designed, Full };

    // Correct before decoding: the format information from the nearer of its two copies and
    // the data codewords through their Reed-Solomon blocks. A symbol beyond correction is a
    // Damaged error; an intact one reads exactly as without. The full profile corrects unless
    // told not to, and verifies every read either way: a read that is neither intact nor
    // corrected is a Damaged error, its text, where it decodes, kept apart as
    // PictureReading::Unverified.
    bool Correct = false;
    // How byte segments and ECI headers are read; the default is Shift-JIS, ECI unread.
    TextSettings Text;
    Locate Locator = Locate::Exact;
    Sampling Sampler = Sampling::Exact;
    // How a read that finds nothing to trust ends. Designed: a size rejection is warned of
    // and gives kResultRejected, and the first format copy is read as it stands. Full: a size
    // rejection is a NoFinder error (Damaged where finder patterns lay as a symbol's), never
    // warned of, and the exact locator's symbol whose two format copies both lie beyond
    // correction is a Damaged error.
    Profile Outcomes = Profile::Designed;

    static ReadOptions Designed() { return {}; }
    static ReadOptions Full() {
        ReadOptions options;
        options.Locator = Locate::Auto;
        options.Text.Bytes = ByteEncoding::Auto;
        options.Text.FollowEci = true;
        options.Text.ReadHanzi = true;
        options.Text.ReadStructuredAppend = true;
        options.Outcomes = Profile::Full;
        options.Correct = true;
        return options;
    }
    static ReadOptions ForProfile(Profile profile) {
        return profile == Profile::Full ? Full() : Designed();
    }
};

// The decoder: one DecodeContext and the stages that run over it. Two decoders share
// nothing, so each thread may own one. Any failure other than the designed profile's size
// rejection is raised as a DecodeError whose Stage() names where it happened.
class ModuleAnalyzeImage {
public:
    using Sampling = decoder::Sampling;

    explicit ModuleAnalyzeImage(MessageBoxPort& messages, ReadOptions options = {});

    // The sampler for the reads from now on, for a tool that tries both on one decoder.
    void SetSampling(Sampling sampling) { options_.Sampler = sampling; }
    Sampling CurrentSampling() const { return options_.Sampler; }
    // How the reads from now on read, for a front end whose user changes the settings.
    void SetOptions(const ReadOptions& options) {
        options_ = options;
        context_.Text = options.Text;
    }
    const ReadOptions& Options() const { return options_; }

    // Reads and decodes the 24-bit BMP file at `path`. Reading().Reads lists every symbol
    // read, in reading order; the result is the first's. Under the designed locator the
    // context holds the one symbol's stages too.
    std::int16_t AnalyzeImage(const std::string& path);
    // The same, for the bytes of a BMP file already in memory.
    std::int16_t AnalyzeBitmap(std::span<const std::uint8_t> fileBytes);
    // The same for 8-bit grey rows, read as they are with no BMP in between: the full
    // profile's locators look at their grey levels, and the box locators at the mask of the
    // levels below 128. A grey picture reads as its 24-bit BMP does.
    std::int16_t AnalyzeLuminance(const LuminanceRows& rows);

    // The same for a picture decoded by its loader straight into the decoder's own grids,
    // which are kept from one read to the next: `decode` is handed a PixelSink sized for
    // width × height pixels and gives it every row. What `decode` throws ends the read as it
    // is; a size the decoder cannot read is refused before `decode` runs, and a picture left
    // with rows not given is a File error. Reads as AnalyzeLuminance (or, for Rgb8 rows, as
    // AnalyzeBitmap on the picture's BMP) would.
    std::int16_t AnalyzeRows(long long width, long long height,
                             const std::function<void(PixelSink&)>& decode);
    // Raises the DecodeError, stage included, that AnalyzeImage would raise for a BMP of
    // width × height pixels because of its size alone; returns when that size can be read.
    static void RefuseUnreadableSize(long long width, long long height);

    // The designed path's record: the bitmap, its mask and the stages of the exact locator's
    // symbol.
    const DecodeContext& Context() const { return context_; }
    DecodeContext& Context() { return context_; }
    // What the last read found in the picture: its symbols, and what was tried and dropped.
    const PictureReading& Reading() const { return reading_; }
    // The first symbol's text; without one, the designed stages' text as it stands (the
    // designed profile only: the full one's unverified text is Reading().Unverified's).
    const std::string& DecodedText() const;

private:
    void BeginRead();
    void ForgetSymbol();
    std::int16_t AnalyzeLoaded(std::span<const std::uint8_t> fileBytes);
    std::int16_t AnalyzeBinarized();
    std::int16_t ReadWithLocators(std::span<const std::uint8_t> fileBytes);
    void ReadOtherTypes(LocatorPicture& picture, const DecodeSettings& settings);
    bool WantsLuminanceAlongside() const;

    DecodeContext context_;
    PictureReading reading_;
    DecodeWorkspace workspace_;  // what the wider reading's decoding keeps between symbols
    // The grey levels and their blocks, when ReadBitmap's pass made them for this read.
    BlockExtremes blocks_;
    // The dark pixels of a picture read from rows, until a box locator makes the mask.
    DarkPixels dark_;
    bool luminanceRead_ = false;
    MessageBoxPort& messages_;
    ReadOptions options_;
};

}  // namespace velmira::decoder

#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmira::decoder {

// What went wrong, in the terms a front end needs to explain it.
enum class DecodeErrorKind {
    File,              // the bitmap file cannot be opened, read, or is shorter than its header says
    Overflow,          // a 16- or 32-bit quantity left its range
    Index,             // an index outside an array
    EmptyArray,        // an array asked for with an empty or negative dimension
    InsufficientBits,  // a segment needs more bits than the bit stream holds
    NoLayout,          // no block layout for this version and error correction level
    Damaged,           // correction was asked for and the symbol is damaged beyond it
    NoFinder,          // no 1:1:3:1:1 finder (or timing pattern) where scaled sampling looks
    UndefinedCharacter,  // a Hanzi character whose GB 2312 code holds no character
};

// The short, stable name of a kind ("file", "overflow", ...), as scripts see it.
std::string_view KindName(DecodeErrorKind kind);

// The stage of the decoder that was running when a read failed, in the order a picture
// flows through them.
enum class DecodeStage {
    None,  // no stage had started
    ReadBitmap,
    ReadPixels,
    LocateSymbol,
    SampleModules,
    LocateScaledSymbol,
    SampleScaledModules,
    ReadLuminance,
    GroupFinders,
    ChooseModuleCount,
    ReadAnywhere,
    ReadFormatInformation,
    KeepSampledModules,
    CorrectFormatInformation,
    CheckFormatInformation,
    MarkFunctionPatterns,
    BuildBlockLayout,
    ReadCodewords,
    CheckIntegrity,
    CorrectCodewords,
    BuildBitStream,
    DecodeSegments,
};

// The stage's name as reports print it ("LocateSymbol", ...); empty for None.
std::string_view StageName(DecodeStage stage);

// A stage that looks for the symbol, before any of its modules is read as such: a failure
// there means no symbol was found where that locator looks.
bool LooksForSymbol(DecodeStage stage);

// `text` with %1 to %9 replaced by `args` in one pass, so that an argument holding "%2" stays
// as it is; a placeholder without its argument stays too.
std::string FillIn(std::string_view text, std::span<const std::string_view> args);

// The decoder's one failure type: every stage raises it, AnalyzeImage passes it on.
class DecodeError : public std::runtime_error {
public:
    DecodeError(DecodeErrorKind kind, std::string detail);
    // A detail a front end may tell in a person's language: its English text with %1, %2, ...
    // for the numbers and names in it, and the words that fill them.
    DecodeError(DecodeErrorKind kind, std::string text, std::vector<std::string> args);

    DecodeErrorKind Kind() const { return kind_; }
    const std::string& Detail() const { return detail_; }  // the English, filled in
    const std::string& Text() const { return text_; }
    const std::vector<std::string>& Args() const { return args_; }
    // The stage that was running, filled in by the driver; the first one set stays.
    DecodeStage Stage() const { return stage_; }
    void SetStage(DecodeStage stage);

private:
    DecodeErrorKind kind_;
    std::string detail_;
    std::string text_;
    std::vector<std::string> args_;
    DecodeStage stage_ = DecodeStage::None;
};

// Runs one stage and, should it fail, records the stage in the error on the way out.
template <typename Work>
auto InStage(DecodeStage stage, Work work) {
    try {
        return work();
    } catch (DecodeError& e) {
        e.SetStage(stage);
        throw;
    }
}

}  // namespace velmira::decoder

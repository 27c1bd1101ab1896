/*
 * Turns one run of the decoder into a plain value and compares that value with the symbol the
 * picture was drawn from. Both decode functions go through one helper, which empties the message
 * box, makes the call and then copies the results out, so a single decoder and message box can
 * serve many pictures in turn. The comparison gathers its mismatches into one assertion message,
 * and the text helpers keep that message short without cutting a UTF-8 character in two.
 */
#include "tests/roundtrip/SymbolDecoding.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "decoder/DecodeError.h"
#include "tests/roundtrip/DataCapacity.h"

namespace velmira::testing::roundtrip {

namespace {

// `call` runs the analysis and returns its result code. Only a DecodeError becomes part of the
// outcome; another exception passes through to the test. The text is copied, so the outcome
// outlives the decoder's next picture.
template <typename Call>
DecodeOutcome Run(ModuleAnalyzeImage& decoder, RecordingMessageBox& messages, Call call) {
    // Warnings left from an earlier picture would otherwise count against this one.
    messages.Shown.clear();
    DecodeOutcome out;
    try {
        out.Result = call();
    } catch (const DecodeError& e) {
        out.Error = std::string(StageName(e.Stage())) + ": " + std::string(KindName(e.Kind())) +
                    ": " + e.Detail();
    }
    for (const SizeRejection& w : messages.Shown)
        out.Warnings.push_back(w.Title + ": " + w.Text);
    // After an error or a size rejection the context still holds earlier results, which are
    // not this picture's.
    if (!out.Error.empty() || out.Result == 0) return out;
    const DecodeContext& c = decoder.Context();
    out.Text = decoder.DecodedText();
    out.Version = c.Version.Value();
    out.EcLevel = c.EcLevel;
    out.MaskPattern = c.MaskPattern.Value();
    out.DataCodewordCount = c.DataCodewordCount.Value();
    return out;
}

// Bytes after the first of a UTF-8 character have the form 10xxxxxx: in E3 81 82 the last two
// match, the first does not.
bool ContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most `chars` UTF-8 characters of `text` from byte `from`, a character start.
std::string Characters(const std::string& text, std::size_t from, int chars) {
    // Each round takes a lead byte, then its continuation bytes. With `from` at the end of the
    // text the result is empty.
    std::size_t end = from;
    for (int n = 0; n < chars && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && ContinuationByte(text[end])) {
            ++end;
        }
    }
    return text.substr(from, end - from);
}

// Where two texts first differ, with a few characters of each from there.
std::string FirstDifference(const std::string& got, const std::string& want) {
    // With both ends given, the search stops at the shorter text, so a text that merely breaks off
    // differs at its own length.
    const auto g = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first;
    std::size_t at = static_cast<std::size_t>(g - got.begin());
    // The byte that differs may lie inside a character: E3 81 82 against E3 81 84 differ at byte
    // 2, and this steps back to 0. The texts agree before that point, so the start found in `want`
    // also holds for `got`. The size check covers a `got` that runs on past `want`.
    while (at > 0 && at < want.size() && ContinuationByte(want[at])) {
        --at;
    }
    std::ostringstream s;
    s << "text differs at byte " << at << " of " << want.size() << " (got " << got.size()
      << " bytes): got \"" << Characters(got, at, 10) << "\", want \"" << Characters(want, at, 10)
      << "\"";
    return s.str();
}

}  // namespace

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of two outcomes
// fails.
void PrintTo(const DecodeOutcome& outcome, std::ostream* os) {
    *os << "{result " << outcome.Result;
    if (!outcome.Error.empty()) *os << ", raised " << outcome.Error;
    for (const std::string& w : outcome.Warnings) {
        *os << ", warned " << w;
    }
    *os << ", version " << outcome.Version << ", level " << outcome.EcLevel << ", mask "
        << outcome.MaskPattern << ", data codewords " << outcome.DataCodewordCount << ", text "
        << Abbreviate(outcome.Text) << "}";
}

DecodeOutcome DecodeBitmap(ModuleAnalyzeImage& decoder, RecordingMessageBox& messages,
                           std::span<const std::uint8_t> bmp) {
    return Run(decoder, messages, [&] { return decoder.AnalyzeBitmap(bmp); });
}

DecodeOutcome DecodeFile(ModuleAnalyzeImage& decoder, RecordingMessageBox& messages,
                         const std::string& path) {
    return Run(decoder, messages, [&] { return decoder.AnalyzeImage(path); });
}

::testing::AssertionResult DecodedAs(const DecodeOutcome& outcome, const Symbol& symbol,
                                     const std::string& expectedUtf8) {
    std::ostringstream wrong;
    if (!outcome.Error.empty()) wrong << " raised " << outcome.Error << ";";
    for (const std::string& w : outcome.Warnings) {
        wrong << " warned " << w << ";";
    }
    // After an error the remaining fields hold only defaults, and comparing them would bury the
    // cause. A size rejection is still compared, so its defaults are listed beside the warning.
    if (outcome.Error.empty()) {
        if (outcome.Result != 1) wrong << " result " << outcome.Result << ", want 1;";
        if (outcome.Version != symbol.Version) {
            wrong << " version " << outcome.Version << ", want " << symbol.Version << ";";
        }
        if (outcome.EcLevel != std::string(1, symbol.FormatLevel)) {
            wrong << " level " << outcome.EcLevel << ", want " << symbol.FormatLevel << ";";
        }
        if (outcome.MaskPattern != symbol.FormatMask) {
            wrong << " mask " << outcome.MaskPattern << ", want " << symbol.FormatMask << ";";
        }
        const int codewords = DataCodewordCount(symbol.Version, symbol.FormatLevel);
        if (outcome.DataCodewordCount != codewords) {
            wrong << " data codewords " << outcome.DataCodewordCount << ", want " << codewords
                  << ";";
        }
        if (outcome.Text != expectedUtf8)
            wrong << " " << FirstDifference(outcome.Text, expectedUtf8);
    }
    if (wrong.str().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "decoded wrongly:" << wrong.str();
}

// `text[keep]` is the first byte dropped. If a three-byte character fills bytes 59 to 61, a `keep`
// of 60 goes back to 59 and the whole character is left out.
std::string Abbreviate(const std::string& text, std::size_t keep) {
    if (text.size() <= keep) return "\"" + text + "\"";
    // Back off to a UTF-8 character boundary so the message stays readable.
    while (keep > 0 && ContinuationByte(text[keep])) {
        --keep;
    }
    return "\"" + text.substr(0, keep) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

std::uint32_t RoundTripSeed() {
    // An empty variable counts as unset. A value that does not start with a number gives seed 0,
    // as strtoul does.
    if (const char* s = std::getenv("VELMIRA_ROUNDTRIP_SEED"); s != nullptr && *s != '\0') {
        return static_cast<std::uint32_t>(std::strtoul(s, nullptr, 10));
    }
    return 20180618u;
}

}  // namespace velmira::testing::roundtrip

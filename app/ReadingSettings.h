#pragma once

#include <QSettings>

#include "decoder/ModuleAnalyzeImage.h"
#include "library/Reading.h"

namespace velmira::app {

// The 文字コード choice: how byte segments turn into text.
enum class CharacterSet { Auto, ShiftJis, Utf8 };

// What the 読み取り menu sets, kept between runs.
struct ReadingSettings {
    bool WholePicture = true;  // 画像全体から探す: every symbol anywhere in the picture
    // 誤り訂正を行う, Reed-Solomon and format correction, for each way of reading: off as
    // designed, on where the whole picture is searched, whose reads are verified either way.
    bool Correct = false;
    CharacterSet Bytes = CharacterSet::Auto;
    bool CorrectWholePicture = true;

    friend bool operator==(const ReadingSettings&, const ReadingSettings&) = default;
};

// Searching the whole picture is the full profile; without it the decoder reads exactly as
// designed: the box of every dark pixel is the one symbol. The request for the reading entry,
// and the decoder's options it makes of it, for the reads that do not go through it (the
// designed path over the clipboard, the screen, documents).
library::ReadRequest RequestFor(const ReadingSettings& reading);
decoder::ReadOptions ReadOptionsFor(const ReadingSettings& reading);
// Whether the window works as designed besides: an opened file goes by way of the clipboard.
inline bool IsDesignedProfile(const ReadingSettings& reading) {
    return !reading.WholePicture;
}

// Whether 誤り訂正を行う is on for the way of reading chosen, and sets it for that way alone.
inline bool CorrectionOn(const ReadingSettings& reading) {
    return reading.WholePicture ? reading.CorrectWholePicture : reading.Correct;
}
inline void SetCorrection(ReadingSettings& reading, bool on) {
    (reading.WholePicture ? reading.CorrectWholePicture : reading.Correct) = on;
}

// A missing or unknown value reads as its default, so a settings file from another version
// never keeps the program from starting.
ReadingSettings LoadReadingSettings(const QSettings& store);
void SaveReadingSettings(QSettings& store, const ReadingSettings& reading);

}  // namespace velmira::app

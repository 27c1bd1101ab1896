#include "app/ReadingSettings.h"

#include <QString>

namespace velmira::app {

namespace {

const QString kWholePictureKey = QStringLiteral("reading/whole-picture");
const QString kCorrectKey = QStringLiteral("reading/correct");
const QString kCorrectWholePictureKey = QStringLiteral("reading/correct-whole-picture");
const QString kCharacterSetKey = QStringLiteral("reading/character-set");

struct CharacterSetName {
    CharacterSet Set;
    const char* Name;
};
constexpr CharacterSetName kCharacterSetNames[] = {
    {CharacterSet::Auto, "auto"},
    {CharacterSet::ShiftJis, "shift-jis"},
    {CharacterSet::Utf8, "utf-8"},
};

decoder::ByteEncoding EncodingOf(CharacterSet set) {
    switch (set) {
        case CharacterSet::ShiftJis:
            return decoder::ByteEncoding::ShiftJis;
        case CharacterSet::Utf8:
            return decoder::ByteEncoding::Utf8;
        case CharacterSet::Auto:
            break;
    }
    return decoder::ByteEncoding::Auto;
}

}  // namespace

library::ReadRequest RequestFor(const ReadingSettings& reading) {
    library::ReadRequest request;
    request.Profile = reading.WholePicture ? decoder::ReadOptions::Profile::Full
                                           : decoder::ReadOptions::Profile::Designed;
    request.Correct = CorrectionOn(reading);
    request.Bytes = EncodingOf(reading.Bytes);
    // A symbol beyond correction is shown as it reads without, with a warning that it is
    // damaged: read again as designed, kept as the unverified read where the whole picture
    // is searched.
    request.RetryUncorrected = true;
    return request;
}

decoder::ReadOptions ReadOptionsFor(const ReadingSettings& reading) {
    return library::DecoderOptionsFor(RequestFor(reading));
}

ReadingSettings LoadReadingSettings(const QSettings& store) {
    ReadingSettings reading;
    reading.WholePicture = store.value(kWholePictureKey, reading.WholePicture).toBool();
    reading.Correct = store.value(kCorrectKey, reading.Correct).toBool();
    reading.CorrectWholePicture =
        store.value(kCorrectWholePictureKey, reading.CorrectWholePicture).toBool();
    const QString name = store.value(kCharacterSetKey).toString();
    for (const CharacterSetName& known : kCharacterSetNames) {
        if (name == QLatin1String(known.Name)) reading.Bytes = known.Set;
    }
    return reading;
}

void SaveReadingSettings(QSettings& store, const ReadingSettings& reading) {
    store.setValue(kWholePictureKey, reading.WholePicture);
    store.setValue(kCorrectKey, reading.Correct);
    store.setValue(kCorrectWholePictureKey, reading.CorrectWholePicture);
    for (const CharacterSetName& known : kCharacterSetNames) {
        if (known.Set == reading.Bytes) {
            store.setValue(kCharacterSetKey, QString::fromLatin1(known.Name));
        }
    }
    store.sync();
}

}  // namespace velmira::app

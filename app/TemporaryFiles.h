#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velmira::app {

// The two working files of the commands, "temp_Velmira1.bmp" (an opened file on its way to
// the clipboard) and "temp_Velmira.bmp" (the shown picture for the decoder). They live in a
// directory of the program's own, made at start under the system's temporary directory and
// removed with this object, so that no file of the user's that bears one of these names is
// ever written over or deleted.
class TemporaryFiles {
public:
    TemporaryFiles();

    bool IsValid() const { return directory_.isValid(); }
    QString ErrorString() const { return directory_.errorString(); }
    QString Directory() const { return directory_.path(); }

    QString ConvertedPicture() const {
        return directory_.filePath(QStringLiteral("temp_Velmira1.bmp"));
    }
    QString ShownPicture() const { return directory_.filePath(QStringLiteral("temp_Velmira.bmp")); }
    // Removes the directory now, for a program that ends without its destructors.
    void Remove() { directory_.remove(); }

private:
    QTemporaryDir directory_;
};

}  // namespace velmira::app

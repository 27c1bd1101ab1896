#pragma once

#include <QCoreApplication>

namespace velmira::app {

// Qt's own texts (the open-file dialog, the text box's context menu, the buttons of message
// boxes) in Japanese, as the program's own texts are, from Qt's translation qtbase_ja
// (Debian's qt6-translations-l10n). To be called before any window is built. False when the
// translation is not installed; Qt then speaks English.
bool InstallQtJapanese(QCoreApplication& application);

}  // namespace velmira::app

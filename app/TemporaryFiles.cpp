#include "app/TemporaryFiles.h"

#include <QDir>

namespace velmira::app {

TemporaryFiles::TemporaryFiles()
    : directory_(QDir::tempPath() + QStringLiteral("/velmira-XXXXXX")) {}

}  // namespace velmira::app

#pragma once

#include <QStringList>
#include <QStringView>
#include <vector>

#include "app/Platform.h"

namespace velmira::app {

// Reads a filter text of label and pattern pairs, each followed by '|'
// ("BMPﾌｧｲﾙ(*.bmp)|*.bmp|JPEGﾌｧｲﾙ(*.jpg)|*.jpg|"); an entry without a pattern is dropped.
std::vector<FileFilter> ParseFilterText(QStringView text);

// The same entries in Qt's syntax, "label (pattern pattern)". Qt takes the patterns from the
// last parentheses; a dialog with QFileDialog::HideNameFilterDetails shows what stands before
// them, so the user sees each label exactly as it is written.
QStringList QtNameFilters(const std::vector<FileFilter>& filters);

}  // namespace velmira::app

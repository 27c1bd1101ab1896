/*
 * Splits a '|'-separated text into label and pattern entries, and renders such entries as Qt name
 * filters.
 */
#include "app/FileDialogFilter.h"

namespace velmira::app {

std::vector<FileFilter> ParseFilterText(QStringView text) {
    const QList<QStringView> parts = text.split(u'|');
    std::vector<FileFilter> filters;
    // "A|*.a|" splits into three parts; the bound leaves out the unpaired empty last one.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i + 1].isEmpty()) continue;
        filters.push_back({parts[i].toString(), parts[i + 1].toString()});
    }
    return filters;
}

QStringList QtNameFilters(const std::vector<FileFilter>& filters) {
    QStringList names;
    for (const FileFilter& filter : filters) {
        // Qt separates patterns by spaces, so "*.jpg;*.jpeg" becomes "*.jpg *.jpeg".
        const QString patterns =
            filter.Patterns.split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        names << filter.Label + QStringLiteral(" (") + patterns + u')';
    }
    return names;
}

}  // namespace velmira::app

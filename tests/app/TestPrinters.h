#pragma once

#include <QString>
#include <ostream>

#include "app/Platform.h"

// Readable failure messages for the Qt and platform values that the tests compare.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace velmira::app {

inline void PrintTo(const FileFilter& filter, std::ostream* out) {
    *out << '{' << filter.Label.toStdString() << " | " << filter.Patterns.toStdString() << '}';
}

inline void PrintTo(const TwipsSize& size, std::ostream* out) {
    *out << size.Width << " x " << size.Height << " twips";
}

inline void PrintTo(const TwipsRect& r, std::ostream* out) {
    *out << r.Width << " x " << r.Height << " twips at " << r.Left << ", " << r.Top;
}

}  // namespace velmira::app

#pragma once

#include <QString>

namespace velmira::app {

// What the version information tells about the program.
struct ProgramFacts {
    QString Name;
    QString Version;
    QString Maker;
    QString Contact;  // the maker's contact address
};

// Velmira's own, from the build: the project's version and the contact address setting.
ProgramFacts VelmiraFacts();

}  // namespace velmira::app

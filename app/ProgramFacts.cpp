/*
 * Builds a fresh record per call; both macros must expand to string literals.
 */
#include "app/ProgramFacts.h"

namespace velmira::app {

ProgramFacts VelmiraFacts() {
    return {QStringLiteral("Velmira"), QStringLiteral(VELMIRA_VERSION),
            QStringLiteral("オルバネル"), QStringLiteral(VELMIRA_CONTACT_ADDRESS)};
}

}  // namespace velmira::app

// Prints every spelling of every option velmira-decode takes, one a line, from the option
// table that parsing and --help read: the manual page's check looks for each of them.

#include <cstdio>

#include "cli/Options.h"

int main() {
    for (const velmira::cli::OptionRow& row : velmira::cli::OptionTable()) {
        for (const std::string_view name : {row.Name, row.Short}) {
            if (!name.empty()) std::printf("%.*s\n", static_cast<int>(name.size()), name.data());
        }
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

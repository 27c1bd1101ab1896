// Prints the bash completion of velmira-decode from the option table that parsing and --help
// read, so that a new option completes as soon as it is parsed. An option's value completes
// as the table says: a file (a LIST of files), a directory, one of the values of a choice, or
// nothing for a value that is the user's to type. Every other word is a FILE: a picture or a
// directory to walk.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Options.h"

namespace {

using velmira::cli::OptionRow;
using velmira::cli::ValueCompletion;

// The case of the completion's switch on the word before: what the value of `row` completes to.
std::string ValueCase(std::string_view name, const OptionRow& row) {
    std::string action;
    switch (row.Completes) {
        case ValueCompletion::Typed:
            break;
        case ValueCompletion::File:
            action = "_velmira_decode_paths -f \"$cur\"; ";
            break;
        case ValueCompletion::Directory:
            action = "_velmira_decode_paths -d \"$cur\"; ";
            break;
        case ValueCompletion::Choice: {
            std::string words;
            for (const std::string_view choice : row.Choices()) {
                if (!words.empty()) words += ' ';
                words += choice;
            }
            action = "mapfile -t COMPREPLY < <(compgen -W \"" + words + "\" -- \"$cur\"); ";
            break;
        }
    }
    return "        " + std::string(name) + ") " + action + "return 0 ;;\n";
}

std::string Script() {
    std::string names;
    std::string cases;
    for (const OptionRow& row : velmira::cli::OptionTable()) {
        for (const std::string_view name : {row.Name, row.Short}) {
            if (name.empty()) continue;
            if (!names.empty()) names += ' ';
            names += name;
            if (!row.Value.empty()) cases += ValueCase(name, row);
        }
    }
    return "# bash completion for velmira-decode(1), generated from its option table.\n"
           "\n"
           "_velmira_decode_paths() {\n"
           "    # Names are quoted and directories get their slash; outside a completion compopt "
           "fails.\n"
           "    compopt -o filenames 2>/dev/null || :\n"
           "    mapfile -t COMPREPLY < <(compgen \"$1\" -- \"$2\")\n"
           "}\n"
           "\n"
           "_velmira_decode() {\n"
           "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"\" i\n"
           "    ((COMP_CWORD > 0)) && prev=\"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
           "    # Where '=' breaks words, \"--jobs=4\" arrives as \"--jobs\" \"=\" \"4\".\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\"\"\n"
           "    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then\n"
           "        prev=\"${COMP_WORDS[COMP_CWORD - 2]}\"\n"
           "    fi\n"
           "    COMPREPLY=()\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
           "            _velmira_decode_paths -f \"$cur\"\n"
           "            return 0\n"
           "        fi\n"
           "    done\n"
           "    case \"$prev\" in\n" +
           cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        mapfile -t COMPREPLY < <(compgen -W \"" +
           names +
           "\" -- \"$cur\")\n"
           "        return 0\n"
           "    fi\n"
           "    _velmira_decode_paths -f \"$cur\"\n"
           "}\n"
           "\n"
           "complete -F _velmira_decode velmira-decode\n";
}

}  // namespace

int main() {
    const std::string script = Script();
    std::fwrite(script.data(), 1, script.size(), stdout);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

// Prints the bash completion of velmira-decode from the option table that parsing and --help
// read, so that a new option completes as soon as it is parsed. An option's value completes
// by what the table calls it: a LIST is a file, a DIR a directory, any other value is the
// user's to type. Every other word is a FILE: a picture or a directory to walk.

#include <cstdio>
#include <string>
#include <string_view>

#include "cli/Options.h"

namespace {

// compgen's action for each value that names a path.
struct PathValue {
    std::string_view Value;
    std::string_view Action;
};
constexpr PathValue kPathValues[] = {{"LIST", "-f"}, {"DIR", "-d"}};

std::string_view ActionFor(std::string_view value) {
    for (const PathValue& path : kPathValues) {
        if (path.Value == value) return path.Action;
    }
    return "";
}

std::string Script() {
    std::string names;
    std::string cases;
    for (const velmira::cli::OptionRow& row : velmira::cli::OptionTable()) {
        for (const std::string_view name : {row.Name, row.Short}) {
            if (name.empty()) continue;
            if (!names.empty()) names += ' ';
            names += name;
            if (row.Value.empty()) continue;
            const std::string_view action = ActionFor(row.Value);
            cases += "        ";
            cases += name;
            cases += action.empty() ? ") return 0 ;;\n"
                                    : ") _velmira_decode_paths " + std::string(action) +
                                          " \"$cur\"; return 0 ;;\n";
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

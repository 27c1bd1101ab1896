#!/usr/bin/env bash
# Sources velmira-decode's bash completion as bash-completion would and completes words as
# bash hands them over: the options by the names in velmira-decode(1), file names after
# --files-from and for FILE, directories after --annotate, the values of an option that takes
# a choice, each one the program takes, and nothing for a value that is the user's to type.
#
#   BashCompletion.sh COMPLETION PROGRAM
set -euo pipefail
completion="$(realpath "$1")"
program="$(realpath "$2")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
touch a.png -- -x.png
mkdir "b dir"

# shellcheck source=/dev/null
source "$completion"
registered="$(complete -p velmira-decode)"
[[ "$registered" == "complete -F _velmira_decode velmira-decode" ]] ||
    { echo "velmira-decode is completed by '$registered'" >&2; exit 1; }
read -r -a words <<<"$registered"
function="${words[2]}"

failures=0
# check EXPECTED WORD...: completing the last WORD gives EXPECTED, the candidates sorted and
# joined by commas.
check() {
    local expected="$1" got
    shift
    COMP_WORDS=(velmira-decode "$@")
    COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" velmira-decode "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got="$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd,)"
    if [[ "$got" != "$expected" ]]; then
        echo "completing '${*: -1}' after '${COMP_WORDS[*]:0:COMP_CWORD}': '$got', not '$expected'" >&2
        failures=$((failures + 1))
    fi
}

check --json --js
check --jobs,--join,--json --j
check --with-filename --wi
check --pages --pa
check --correct --co
check --no-correct --no-c
check --eci,--escape,--explain --e
check --no-correct,--no-progress,--null --n
check --classic,--correct --json --c
check -0 --json -0
check "-x.png,a.png,b dir" --files-from ""
check "a.png" --null --files-from a
check "a.png" --files-from = a
check "b dir" --annotate ""
check "b dir" --annotate = ""
check "" --jobs ""
check "" --memory-limit = ""
check "a.png" --json a
check "b dir" --json b
check "-x.png" --json -- -
check "anywhere,auto,exact" --locate ""
check "anywhere,auto" --classic --locate a
check "exact" --locate = e
check "auto,iso-8859-1,shift-jis,utf-8" --byte-encoding ""
check "utf-8" --byte-encoding = u
check "" --pages ""
check "" --pages a
check "" --pages = a

# Every value offered for a choice is one the program takes.
for option in --locate --byte-encoding; do
    COMP_WORDS=(velmira-decode "$option" "")
    COMP_CWORD=2
    COMPREPLY=()
    "$function" velmira-decode "" "$option"
    for value in "${COMPREPLY[@]}"; do
        if ! "$program" "$option" "$value" --version >/dev/null; then
            echo "velmira-decode refuses '$option $value', which completion offers" >&2
            failures=$((failures + 1))
        fi
    done
done
exit $((failures > 0))

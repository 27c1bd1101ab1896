#!/usr/bin/env bash
# Writes the Debian changelog (Debian policy 4.4) of the package from the project's
# CHANGELOG.md, compressed as policy 12.7 keeps it (gzip -9n: no name, no time, so the same
# changelog gives the same bytes). Each section "## VERSION - YYYY-MM-DD" becomes one entry
# of VERSION-REVISION, its bullets the entry's items, filled to 80 columns; the entry's date
# is the release's, at midnight UTC.
#
#   DebianChangelog.sh CHANGELOG.md PACKAGE REVISION MAINTAINER OUTPUT.gz
set -euo pipefail
changelog="$1" package="$2" revision="$3" maintainer="$4" output="$5"

# One line per release, "VERSION<TAB>DATE", then the release's items one a line, each
# prefixed by "*<TAB>", joined from the markdown bullets and their continuation lines.
releases="$(awk '
    function flush() { if (item != "") print "*\t" item; item = "" }
    /^## / {
        flush()
        if (!match($0, /^## [0-9][^ ]* - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/)) {
            print "not a release heading: " $0 > "/dev/stderr"; exit 1
        }
        print $2 "\t" $4; inside = 1; next
    }
    !inside { next }
    /^- / { flush(); item = substr($0, 3); next }
    /^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
    /^$/ { flush(); next }
    { print "unexpected line in a release: " $0 > "/dev/stderr"; exit 1 }
    END { flush() }
' "$changelog")"
[[ -n "$releases" ]] || { echo "$changelog holds no release" >&2; exit 1; }

scratch="$(mktemp)"
trap 'rm -f "$scratch"' EXIT
first=1
while IFS=$'\t' read -r head rest; do
    if [[ "$head" == "*" ]]; then
        # Markdown's code spans read as plain words in a changelog.
        fold -s -w 76 <<<"${rest//\`/}" | sed 's/ *$//; 1s/^/  * /; 2,$s/^/    /' >>"$scratch"
        continue
    fi
    ((first)) || printf '\n -- %s  %s\n\n' "$maintainer" "$date" >>"$scratch"
    first=0
    date="$(LC_ALL=C date -u -R -d "$rest")"
    printf '%s (%s-%s) unstable; urgency=medium\n\n' "$package" "$head" "$revision" >>"$scratch"
done <<<"$releases"
printf '\n -- %s  %s\n' "$maintainer" "$date" >>"$scratch"
gzip -9 -n -c "$scratch" >"$output.tmp"
mv "$output.tmp" "$output"

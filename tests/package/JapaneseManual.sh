#!/usr/bin/env bash
# The Japanese manual pages as `man -L ja` shows them: each built page rendered with man -l,
# and both again from a manual tree laid out as the package installs them (MANPATH, then
# `man -L ja PAGE`). Each renders without a warning from troff, under its Japanese section
# headings, with VERSION in its footer; velmira-decode(1) names every option of the option
# table that --help prints (OPTION_NAMES prints them). Each page lists the same items
# (the tags of its .TP paragraphs: options, keys, menu commands, examples) in the same order
# as its English page, so that neither is left behind when the other changes.
#
#   JapaneseManual.sh MAN_BUILD OPTION_NAMES VERSION
set -euo pipefail
build="$1"
option_names="$2"
version="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "velmira_manual_ja: $*" >&2
    exit 1
}

# A UTF-8 locale for man's output whatever the test's own; the width of lintian's check.
export LC_ALL=C.UTF-8 MANWIDTH=80
unset LANG LC_MESSAGES LANGUAGE

tags() {
    awk 'previous == ".TP" { print } { previous = $0 }' "$1"
}

mkdir -p "$scratch/man/ja/man1"
for page in velmira velmira-decode; do
    built="$build/ja/$page.1"
    [[ -f "$built.gz" ]] || fail "$built.gz was not built"
    iconv -f UTF-8 -t UTF-8 "$built" >/dev/null || fail "$page.1 is not UTF-8"
    [[ "$(tags "$build/$page.1")" == "$(tags "$built")" ]] ||
        fail "$page.1 lists other items than the English page: $(diff <(tags "$build/$page.1") <(tags "$built"))"
    cp "$built.gz" "$scratch/man/ja/man1/"

    for how in built installed; do
        if [[ "$how" == built ]]; then
            shown="$(man -L ja --warnings -l "$built.gz" 2>"$scratch/warnings")"
        else
            shown="$(MANPATH="$scratch/man" man -L ja --warnings "$page" 2>"$scratch/warnings")"
        fi
        [[ ! -s "$scratch/warnings" ]] || fail "$page ($how) renders with warnings: $(cat "$scratch/warnings")"
        for heading in 名前 書式 説明 関連項目; do
            grep -qx "$heading" <<<"$shown" || fail "$page ($how) has no heading $heading"
        done
        grep -qE "^Velmira $version +" <<<"$shown" || fail "$page ($how) does not say Velmira $version"
        if [[ "$page" == velmira-decode ]]; then
            options="$("$option_names")" || fail "$option_names failed"
            [[ -n "$options" ]] || fail "the option table is empty"
            for option in $options; do
                grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$shown" ||
                    fail "velmira-decode ($how) does not describe $option"
            done
        fi
    done
done
echo "both Japanese pages render under man -L ja, with Velmira $version and every option"

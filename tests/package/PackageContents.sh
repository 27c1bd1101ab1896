#!/usr/bin/env bash
# Makes the Debian package of the build in BUILD with CPack's DEB generator, in a scratch
# directory, and checks it without installing it: its files (dpkg-deb -c), its dependencies,
# the command-line reader taken out of the package reading a symbol that qrencode made, its
# manual page naming every option in the option table (OPTION_NAMES prints them) under
# VERSION, the Japanese pages where man -L ja finds them, its copyright and changelog as
# Debian policy has them, and lintian finding no error
# and no warning. Without LINTIAN the test is skipped (status 77) once the rest has passed,
# except in CI, where it fails.
#
#   PackageContents.sh BUILD CMAKE OPTION_NAMES VERSION [LINTIAN]
set -euo pipefail
build="$1"
cpack="$(dirname "$2")/cpack"
option_names="$3"
version="$4"
lintian="${5:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "velmira_package: $*" >&2
    exit 1
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
debs=("$scratch"/velmira_*_*.deb)
[[ -f "${debs[0]}" ]] || fail "no velmira_<version>_<arch>.deb in $(ls "$scratch")"
deb="${debs[0]}"
echo "made $(basename "$deb")"

contents="$(dpkg-deb -c "$deb" | awk '{ print $6 }')"
for path in ./usr/bin/velmira ./usr/bin/velmira-decode \
    ./usr/share/applications/velmira.desktop \
    ./usr/share/icons/hicolor/256x256/apps/velmira.png \
    ./usr/share/man/man1/velmira.1.gz ./usr/share/man/man1/velmira-decode.1.gz \
    ./usr/share/man/ja/man1/velmira.1.gz ./usr/share/man/ja/man1/velmira-decode.1.gz \
    ./usr/share/bash-completion/completions/velmira-decode \
    ./usr/share/doc/velmira/copyright ./usr/share/doc/velmira/changelog.Debian.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done

# What dpkg-shlibdeps found, and what the programs load without the linker knowing.
depends="$(dpkg-deb -f "$deb" Depends)"
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libpoppler-qt6-3 libspng0 libstdc++6 \
    fonts-ipafont-gothic qt6-translations-l10n qt6-image-formats-plugins; do
    grep -qE "(^|, )${package//+/\\+}( |,|$)" <<<"$depends" ||
        fail "Depends lacks $package: $depends"
done

dpkg-deb -x "$deb" "$scratch/root"
reader="$scratch/root/usr/bin/velmira-decode"
qrencode -s 4 -o "$scratch/symbol.png" "VELMIRA FROM THE PACKAGE"
text="$("$reader" "$scratch/symbol.png")" || fail "the packaged velmira-decode failed"
[[ "$text" == "VELMIRA FROM THE PACKAGE" ]] || fail "the packaged velmira-decode read '$text'"

# Every option of the table, in the manual page (where roff writes '-' as '\-').
manual="$(gzip -dc "$scratch/root/usr/share/man/man1/velmira-decode.1.gz" | sed 's/\\-/-/g')"
for page in velmira velmira-decode; do
    title="$(gzip -dc "$scratch/root/usr/share/man/man1/$page.1.gz" | sed -n '/^\.TH /p')"
    [[ "$title" == *" \"Velmira $version\" "* ]] || fail "$page.1 does not say Velmira $version"
done
# man -L ja finds the Japanese pages where the package puts them.
for page in velmira velmira-decode; do
    shown="$(LC_ALL=C.UTF-8 MANPATH="$scratch/root/usr/share/man" man -L ja "$page")" ||
        fail "man -L ja $page failed"
    grep -qx '名前' <<<"$shown" || fail "man -L ja $page does not show the Japanese page"
done
options="$("$option_names")" || fail "$option_names failed"
[[ -n "$options" ]] || fail "the option table is empty"
for option in $options; do
    grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$manual" ||
        fail "the manual page does not describe $option"
done

# The copyright file in the machine-readable format, with the MIT (Expat) licence; the
# changelog of this version in Debian's form, as dpkg-parsechangelog reads it.
doc="$scratch/root/usr/share/doc/velmira"
head -1 "$doc/copyright" |
    grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "the copyright file names no Expat licence"
gzip -dc "$doc/changelog.Debian.gz" >"$scratch/changelog"
package_version="$(dpkg-deb -f "$deb" Version)"
logged="$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" ||
    fail "dpkg-parsechangelog cannot read changelog.Debian.gz"
[[ "$logged" == "$package_version" && "$logged" == "$version"-* ]] ||
    fail "the changelog's last entry is $logged, the package $package_version, the build $version"
echo "the package holds both programs, the menu entry, the icon, the manual pages in English"
echo "and Japanese, the completion, the copyright and the changelog"

if [[ -z "$lintian" || ! -x "$lintian" ]]; then
    [[ -z "${CI:-}" ]] || fail "lintian is missing: bash scripts/install-deps.sh test"
    echo "velmira_package: lintian is missing, so the package was not checked by it (skipped);" \
        "bash scripts/install-deps.sh test installs it"
    exit 77
fi
if ! "$lintian" --fail-on error,warning "$deb" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian finds errors or warnings in $(basename "$deb")"
fi
echo "lintian: no error and no warning"

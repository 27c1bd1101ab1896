#!/usr/bin/env bash
# Makes the Debian package of the build in BUILD with CPack's DEB generator, in a scratch
# directory, and checks it without installing it: its files (dpkg-deb -c), its dependencies,
# the command-line reader taken out of the package reading a symbol that qrencode made, and
# its manual page naming every option in the option table (OPTION_NAMES prints them).
#
#   PackageContents.sh BUILD CMAKE OPTION_NAMES
set -euo pipefail
build="$1"
cpack="$(dirname "$2")/cpack"
option_names="$3"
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
    ./usr/share/man/man1/velmira.1.gz ./usr/share/man/man1/velmira-decode.1.gz; do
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
grep -q '^\.TH VELMIRA-DECODE 1 .*Velmira [0-9]' <<<"$manual" || fail "no version in the page"
options="$("$option_names")" || fail "$option_names failed"
[[ -n "$options" ]] || fail "the option table is empty"
for option in $options; do
    grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$manual" ||
        fail "the manual page does not describe $option"
done
echo "the package holds both programs, the menu entry, the icon and the manual pages"

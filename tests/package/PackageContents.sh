#!/usr/bin/env bash
# Makes the Debian packages of the build in BUILD with CPack's DEB generator, in a scratch
# directory, and checks them without installing them: velmira, libvelmira0, libvelmira-dev
# and, where PYTHON is not "-", python3-velmira. Their files (dpkg-deb -c) and dependencies;
# the library's SONAME, shlibs file and ldconfig trigger; the command-line reader taken out
# of its package reading a symbol that qrencode made, and so does the Python module taken out
# of its own, run by PYTHON over the unpacked library; the manual page naming every option in
# the option table (OPTION_NAMES prints them) under VERSION, the Japanese pages where man -L ja
# finds them, each package's copyright and changelog as Debian policy has them, and lintian
# finding no error and no warning in any of them. Without LINTIAN the test is skipped
# (status 77) once the rest has passed, except in CI, where it fails.
#
#   PackageContents.sh BUILD CMAKE OPTION_NAMES VERSION PYTHON [LINTIAN]
set -euo pipefail
build="$1"
cpack="$(dirname "$2")/cpack"
option_names="$3"
version="$4"
python="$5"
lintian="${6:-}"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
    echo "velmira_package: $*" >&2
    exit 1
}

# The paths of a package's files.
paths() { dpkg-deb -c "$1" | awk '{ print $6 }'; }

# The file list must hold every one of the paths given.
holds() {
    local deb="$1" contents
    shift
    contents="$(paths "$deb")"
    for path in "$@"; do
        grep -qxF "$path" <<<"$contents" || fail "$(basename "$deb") lacks $path"
    done
}

# The Depends field must name every one of the packages given, each with its version
# condition where one is given ("libvelmira0 (= 0.1.0-1)").
depends_on() {
    local deb="$1" depends
    shift
    depends="$(dpkg-deb -f "$deb" Depends)"
    for package in "$@"; do
        grep -qE "(^|, )$(sed 's/[+().]/\\&/g' <<<"$package")( |,|$)" <<<"$depends" ||
            fail "the Depends of $(basename "$deb") lack $package: $depends"
    done
}

if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    fail "cpack failed"
fi
packages=(velmira libvelmira0 libvelmira-dev)
[[ "$python" == - ]] || packages+=(python3-velmira)
declare -A debs
for package in "${packages[@]}"; do
    found=("$scratch/${package}"_*_*.deb)
    [[ -f "${found[0]}" ]] || fail "no ${package}_<version>_<arch>.deb in $(ls "$scratch")"
    debs[$package]="${found[0]}"
    echo "made $(basename "${found[0]}")"
    dpkg-deb -x "${found[0]}" "$scratch/root"
done
deb="${debs[velmira]}"
package_version="$(dpkg-deb -f "$deb" Version)"
libdir="./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)"

holds "$deb" ./usr/bin/velmira ./usr/bin/velmira-decode \
    ./usr/share/applications/velmira.desktop \
    ./usr/share/icons/hicolor/256x256/apps/velmira.png \
    ./usr/share/man/man1/velmira.1.gz ./usr/share/man/man1/velmira-decode.1.gz \
    ./usr/share/man/ja/man1/velmira.1.gz ./usr/share/man/ja/man1/velmira-decode.1.gz \
    ./usr/share/bash-completion/completions/velmira-decode "$libdir/velmira/velmira-qt.so"
holds "${debs[libvelmira0]}" "$libdir/libvelmira.so.0" "$libdir/libvelmira.so.$version"
holds "${debs[libvelmira-dev]}" "$libdir/libvelmira.so" ./usr/include/velmira/Reader.h \
    ./usr/include/velmira/Export.h ./usr/include/velmira/velmira.h \
    "$libdir/cmake/Velmira/VelmiraConfig.cmake" "$libdir/cmake/Velmira/VelmiraTargets.cmake" \
    "$libdir/pkgconfig/velmira.pc"
[[ "$python" == - ]] || holds "${debs[python3-velmira]}" \
    "./usr/lib/python3/dist-packages/velmira.pyi"
# Each part in one package only: the library is not in the programs' package, nor the headers
# in the runtime's.
for package in velmira libvelmira-dev; do
    ! paths "${debs[$package]}" | grep -q 'libvelmira\.so\.' ||
        fail "$package holds the runtime library"
done
! paths "${debs[libvelmira0]}" | grep -qE 'include/|\.so$|cmake/|pkgconfig/' ||
    fail "libvelmira0 holds development files"

# What dpkg-shlibdeps found, and what the programs load without the linker knowing.
depends_on "$deb" libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libpoppler-qt6-3 libspng0 \
    libstdc++6 fonts-ipafont-gothic qt6-translations-l10n qt6-image-formats-plugins
depends_on "${debs[libvelmira0]}" libqt6core6 libqt6gui6 libpoppler-qt6-3 libspng0 libstdc++6
depends_on "${debs[libvelmira-dev]}" "libvelmira0 (= $package_version)"
[[ "$python" == - ]] || depends_on "${debs[python3-velmira]}" \
    "libvelmira0 (= $package_version)" python3 libstdc++6
for package in "${packages[@]}"; do
    section="$(dpkg-deb -f "${debs[$package]}" Section)"
    case "$package" in
        velmira) expected=graphics ;;
        libvelmira0) expected=libs ;;
        libvelmira-dev) expected=libdevel ;;
        python3-velmira) expected=python ;;
    esac
    [[ "$section" == "$expected" ]] || fail "$package is in section $section, not $expected"
done

# The library's SONAME, and the shlibs file and trigger through which programs built against it
# depend on it and ldconfig sees it.
soname="$(objdump -p "$scratch/root/$libdir/libvelmira.so.$version" | awk '$1 == "SONAME" { print $2 }')"
[[ "$soname" == libvelmira.so.0 ]] || fail "the library's SONAME is '$soname'"
dpkg-deb -e "${debs[libvelmira0]}" "$scratch/control"
[[ "$(cat "$scratch/control/shlibs")" == "libvelmira 0 libvelmira0 (>= $version)" ]] ||
    fail "libvelmira0's shlibs file says '$(cat "$scratch/control/shlibs")'"
grep -qx 'activate-noawait ldconfig' "$scratch/control/triggers" ||
    fail "libvelmira0 has no ldconfig trigger"

reader="$scratch/root/usr/bin/velmira-decode"
qrencode -s 4 -o "$scratch/symbol.png" "VELMIRA FROM THE PACKAGE"
text="$("$reader" "$scratch/symbol.png")" || fail "the packaged velmira-decode failed"
[[ "$text" == "VELMIRA FROM THE PACKAGE" ]] || fail "the packaged velmira-decode read '$text'"
# Qt and poppler are not loaded with the command-line reader: its module, found from where the
# program lies, brings them for a document, here an SVG that qrencode wrote.
qt_needed="$(objdump -p "$reader" | awk '$1 == "NEEDED" { print $2 }' | grep -E 'Qt|poppler' || true)"
[[ -z "$qt_needed" ]] || fail "velmira-decode needs $(tr '\n' ' ' <<<"$qt_needed")at load time"
qrencode -t SVG -o "$scratch/symbol.svg" "VELMIRA IN A DOCUMENT"
text="$(cd / && "$reader" "$scratch/symbol.svg")" || fail "the packaged velmira-decode failed on an SVG"
[[ "$text" == "VELMIRA IN A DOCUMENT" ]] || fail "the packaged velmira-decode read '$text' in an SVG"

# The packaged Python module, over the packaged library alone (it carries no RUNPATH into the
# build tree).
if [[ "$python" != - ]]; then
    text="$(cd "$scratch" && PYTHONPATH="$scratch/root/usr/lib/python3/dist-packages" \
        LD_LIBRARY_PATH="$scratch/root/$libdir" "$python" -c '
import os
import velmira
assert velmira.__file__.startswith(os.environ["PYTHONPATH"]), velmira.__file__
print(velmira.read("symbol.png")[0].text)')" || fail "the packaged Python module failed"
    [[ "$text" == "VELMIRA FROM THE PACKAGE" ]] || fail "the packaged Python module read '$text'"
    ! objdump -p "$scratch/root/usr/lib/python3/dist-packages/"velmira.*.so | grep -qE 'R(UN)?PATH' ||
        fail "the packaged Python module has a RUNPATH"
fi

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

# Each package's copyright file in the machine-readable format, with the MIT (Expat) licence;
# its changelog of this version in Debian's form, as dpkg-parsechangelog reads it.
for package in "${packages[@]}"; do
    doc="$scratch/root/usr/share/doc/$package"
    head -1 "$doc/copyright" |
        grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file of $package is not in the machine-readable format"
    grep -qx 'License: Expat' "$doc/copyright" ||
        fail "the copyright file of $package names no Expat licence"
    gzip -dc "$doc/changelog.Debian.gz" >"$scratch/changelog"
    logged="$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" ||
        fail "dpkg-parsechangelog cannot read $package's changelog.Debian.gz"
    [[ "$logged" == "$(dpkg-deb -f "${debs[$package]}" Version)" && "$logged" == "$version"-* ]] ||
        fail "$package's changelog's last entry is $logged, the package $package_version, the build $version"
done
echo "the packages hold both programs, the menu entry, the icon, the manual pages in English"
echo "and Japanese, the completion, the library, its development files, the Python module,"
echo "and each its copyright and changelog"

if [[ -z "$lintian" || ! -x "$lintian" ]]; then
    [[ -z "${CI:-}" ]] || fail "lintian is missing: bash scripts/install-deps.sh test"
    echo "velmira_package: lintian is missing, so the package was not checked by it (skipped);" \
        "bash scripts/install-deps.sh test installs it"
    exit 77
fi
if ! "$lintian" --fail-on error,warning "${debs[@]}" >"$scratch/lintian.log" 2>&1; then
    cat "$scratch/lintian.log" >&2
    fail "lintian finds errors or warnings in the packages"
fi
echo "lintian: no error and no warning"

#!/usr/bin/env bash
# Installs the Debian packages that Velmira needs: "build" for building and running it,
# "test" for the test suite and the fuzzers as well, "bench" for the benchmarks and their
# peers (zxing-cpp, zbar) besides, "package" for building the Debian package. Only missing
# packages are fetched.
set -euo pipefail

# Qt's Japanese translation for its own dialogs, and Qt's WebP and TIFF readers, are needed
# at run time; python3 makes velmira-decode's own translation a table at build time. The full
# profile decodes pictures through libdeflate, libjpeg-turbo, giflib, libwebp and libtiff.
build_packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libxcb1-dev
    nlohmann-json3-dev libspng-dev fonts-ipafont-gothic qt6-translations-l10n
    qt6-image-formats-plugins libpoppler-qt6-dev qt6-svg-dev libdeflate-dev
    libturbojpeg0-dev libgif-dev libwebp-dev libtiff-dev python3)
# The desktop tests run the program under openbox and read it through the accessibility bus;
# a fake desktop portal (python3-dbus, python3-gi) answers its screenshots on a bus of their own.
# GNU parallel runs a batch over two job slots as it would over two machines. locales-all holds
# the Japanese locale, built, under which the C library's own messages are Japanese. ImageMagick
# writes the animated GIFs and TIFFs of pages that Qt's writers cannot. The Python module is
# tested under pytest with NumPy arrays and PIL images. The scenes corpus draws its symbols with
# segno (Micro QR) and zint (rMQR, Structured Append) besides qrencode, and distorts them with
# SciPy. libjpeg's compressor writes the JPEGs with restart markers that Pillow cannot.
test_packages=(locales-all libgtest-dev libqrencode-dev qrencode libbenchmark-dev xvfb xdotool xclip xauth
    openbox at-spi2-core dbus-x11 dbus-daemon python3-pyatspi python3-dbus python3-gi x11-utils
    clang libclang-rt-14-dev parallel imagemagick python3-pybind11 python3-pytest python3-numpy
    python3-pil python3-scipy python3-segno zint libjpeg62-turbo-dev)
bench_packages=(libzxing-dev zxing-cpp-tools libzbar-dev zbar-tools gnuplot-nox)
# lintian checks the packages as Debian checks its own; pybind11 and Python's headers build the
# Python module of python3-velmira.
package_packages=(dpkg-dev file lintian pybind11-dev python3-dev)

wanted=("${build_packages[@]}")
case "${1:-build}" in
    test) wanted+=("${test_packages[@]}" "${package_packages[@]}") ;;
    package) wanted+=("${package_packages[@]}") ;;
    bench) wanted+=("${test_packages[@]}" "${bench_packages[@]}") ;;
esac

missing=()
for p in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"

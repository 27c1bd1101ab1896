#!/usr/bin/env bash
# Builds the Debian packages in build/package/: velmira (the programs), libvelmira0 (the
# shared library), libvelmira-dev (its headers, CMake package and velmira.pc) and
# python3-velmira (the Python module), each <name>_<version>-<revision>_amd64.deb. Installs
# what is missing, makes a Release build of the programs, the library, the module and the
# manual pages without the tests, and packs what `cmake --install` installs with CPack's DEB
# generator, one package a component, the dependencies computed by dpkg-shlibdeps, and checks
# each with lintian, which must find no error and no warning. Install them with
#   sudo apt install ./build/package/*_<version>-<revision>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package
out=build/package
tree="$out/tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIRA_BUILD_TESTS=OFF \
    -DVELMIRA_WARNINGS_AS_ERRORS=ON -DVELMIRA_BUILD_PYTHON=ON
cmake --build "$tree" -j "$(nproc)"
debs=(velmira libvelmira0 libvelmira-dev python3-velmira)
for package in "${debs[@]}"; do
    rm -f "$out/${package}"_*.deb
done
cpack --config "$tree/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
for package in "${debs[@]}"; do
    deb="$(ls "$out/${package}"_*.deb)"
    dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\): /\1: /p'
    lintian --fail-on error,warning "$deb"
    echo "$deb"
done

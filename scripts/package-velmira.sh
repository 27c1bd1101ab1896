#!/usr/bin/env bash
# Builds the Debian package build/package/velmira_<version>-<revision>_amd64.deb: installs
# what is missing, makes a Release build of both programs and their manual pages without the
# tests, and packs what `cmake --install` installs with CPack's DEB generator, its dependencies
# computed by dpkg-shlibdeps, and checks it with lintian, which must find no error and no
# warning. Install it with
#   sudo apt install ./build/package/velmira_<version>-<revision>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package
out=build/package
tree="$out/tree"
cmake -S . -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMIRA_BUILD_TESTS=OFF \
    -DVELMIRA_WARNINGS_AS_ERRORS=ON
cmake --build "$tree" -j "$(nproc)"
rm -f "$out"/velmira_*.deb
cpack --config "$tree/CPackConfig.cmake" -B "$out"
rm -rf "$out/_CPack_Packages"
for deb in "$out"/velmira_*.deb; do
    dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Architecture\|Depends\): /\1: /p'
    lintian --fail-on error,warning "$deb"
    echo "$deb"
done

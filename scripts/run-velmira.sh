#!/usr/bin/env bash
# Installs what Velmira needs, builds it and starts the desktop program. Without a display to
# show the window on (over SSH, say), it reads the sample symbol with velmira-decode instead.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset default -DVELMIRA_BUILD_TESTS=OFF
cmake --build --preset default -j "$(nproc)"

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
    echo "No display to show Velmira's window on (neither DISPLAY nor WAYLAND_DISPLAY is set);" \
        "reading samples/welcome.png with velmira-decode instead:"
    build/default/cli/velmira-decode samples/welcome.png
    echo "To start the desktop program, run this command again where a display is:" \
        "in a desktop session, or over ssh -X."
    exit 0
fi
exec build/default/app/velmira

#!/usr/bin/env bash
# Installs what Velmira needs, builds it and starts the desktop program.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset default -DVELMIRA_BUILD_TESTS=OFF
cmake --build --preset default -j "$(nproc)"
exec build/default/app/velmira

#!/usr/bin/env bash
# Installs what Velmira needs, builds it and reads the sample symbol.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset default -DVELMIRA_BUILD_TESTS=OFF
cmake --build --preset default -j "$(nproc)"
build/default/cli/velmira-decode samples/welcome.png

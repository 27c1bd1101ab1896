#!/usr/bin/env bash
# Installs what the tests need, then configures, builds and runs the whole suite twice: in the
# release build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Last, each
# fuzz target replays its corpus and fuzzes for 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs="$(nproc)"
for preset in default asan; do
    cmake --preset "$preset" -DVELMIRA_BUILD_TESTS=ON
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
bash scripts/fuzz-velmira.sh 60

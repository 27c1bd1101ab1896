#!/usr/bin/env bash
# Installs what the tests need, then configures, builds and runs the whole suite twice: in the
# release build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Last, each
# fuzz target replays its corpus and fuzzes for 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs="$(nproc)"
background=""
trap '[[ -n "$background" ]] && kill "$background" 2>/dev/null; true' EXIT
mkdir -p build
# Waits for the build in the background; its log is shown when it failed.
wait_background() {
    local log="$1"
    if ! wait "$background"; then
        background=""
        cat "$log" >&2
        exit 1
    fi
    background=""
}

cmake --preset default -DVELMIRA_BUILD_TESTS=ON
cmake --build --preset default -j "$jobs"
# The sanitized build runs beside the release suite at the lowest priority, in the time the
# suite spends waiting on windows and child processes.
cmake --preset asan -DVELMIRA_BUILD_TESTS=ON
nice -n 19 cmake --build --preset asan -j "$jobs" >build/asan-build.log 2>&1 &
background=$!
ctest --preset default -j "$jobs"
wait_background build/asan-build.log
cmake --build --preset asan -j "$jobs"
# The fuzz targets build while the sanitized suite runs, for the same reason.
bash scripts/fuzz-velmira.sh build >build/fuzz-build.log 2>&1 &
background=$!
ctest --preset asan -j "$jobs"
wait_background build/fuzz-build.log
bash scripts/fuzz-velmira.sh 60

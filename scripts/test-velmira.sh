#!/usr/bin/env bash
# Installs what the tests need, then configures, builds and runs the whole suite twice: in the
# release build and in the AddressSanitizer + UndefinedBehaviorSanitizer build. Last, each
# fuzz target replays its corpus and fuzzes for 60 seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test
jobs="$(nproc)"
fuzz_build=""
trap '[[ -n "$fuzz_build" ]] && kill "$fuzz_build" 2>/dev/null; true' EXIT
for preset in default asan; do
    cmake --preset "$preset" -DVELMIRA_BUILD_TESTS=ON
    cmake --build --preset "$preset" -j "$jobs"
    if [[ "$preset" == asan ]]; then
        # The fuzz targets build while the sanitized suite runs: much of its time is spent
        # waiting on windows and child processes.
        mkdir -p build
        bash scripts/fuzz-velmira.sh build >build/fuzz-build.log 2>&1 &
        fuzz_build=$!
    fi
    ctest --preset "$preset" -j "$jobs"
done
if ! wait "$fuzz_build"; then
    cat build/fuzz-build.log >&2
    exit 1
fi
fuzz_build=""
bash scripts/fuzz-velmira.sh 60

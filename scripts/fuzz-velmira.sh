#!/usr/bin/env bash
# Fuzzes the decoder and the PDF, SVG and picture roads to it: builds the seven libFuzzer
# targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer, writes their seed corpora from
# libqrencode symbols, replays each target's corpus and then fuzzes the seven at once for
# SECONDS each (default 60).
#
#   bash scripts/fuzz-velmira.sh [SECONDS]
#   bash scripts/fuzz-velmira.sh build      (only builds the targets)
#
# Any finding fails the run: a crash, a sanitizer report, a leak, an input that takes more
# than 10 seconds (5 for a document), an allocation of 16 MiB or more (each target also checks
# its allocations against the size of its input), or an outcome other than a result or the
# decoder's typed failure. The input behind a finding is kept in build/fuzz/findings/, each
# target's log in build/fuzz/logs/; replay one with build/fuzz/velmira_fuzz_TARGET FILE. The
# corpus that each target grows stays in build/fuzz/corpus/ and is replayed by the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
if [[ "$seconds" != build ]] && { ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); }; then
    echo "usage: $0 [SECONDS | build]" >&2
    exit 2
fi
build="${VELMIRA_FUZZ_BUILD:-build/fuzz}"

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -gline-tables-only -DNDEBUG"
cmake --build "$build" -j "$(nproc)"
[[ "$seconds" == build ]] && exit 0
rm -rf "$build/seeds"
"$build/velmira_fuzz_seeds" "$build/seeds"
mkdir -p "$build/corpus" "$build/findings" "$build/logs"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
# Fontconfig's own blocks, kept once a process when an SVG's text is first drawn.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:${LSAN_OPTIONS:-}"

# A module grid input is at most 3,921 bytes and a bit stream of a version 40 symbol 2,958,
# so 4 KiB covers both; a BMP of 1 MiB holds a picture of about 590 × 590 pixels. A page of
# six symbols and eight boxes takes 89 bytes.
# A document is taken up to 256 KiB; poppler and Qt allocate for themselves (an SVG's first
# render of 2,048 px square is 16 MiB), so their targets may allocate up to 64 MiB at once.
# Each is read under velmira-decode's --memory-limit (16 MiB for a PDF, 64 MiB for an SVG),
# which bounds every render and so the time of an input: one that takes 5 s is a finding.
# A picture file for the loaders is taken up to 256 KiB, and admitted while its load and reading
# take at most 8 MiB; giflib, libtiff and libwebp allocate for themselves (libtiff up to
# 32 MiB at once), so that target may allocate up to 64 MiB at once.
declare -A max_len=([analyze_image]=1048576 [module_grid]=4096 [segments]=4096 [page_symbols]=256
    [pdf_document]=262144 [svg_document]=262144 [picture_rows]=262144)
declare -A extra=([analyze_image]="-dict=fuzz/bmp.dict" [module_grid]="" [segments]=""
    [page_symbols]="" [pdf_document]="" [svg_document]="" [picture_rows]="-dict=fuzz/pictures.dict")
declare -A malloc_limit=([analyze_image]=16 [module_grid]=16 [segments]=16 [page_symbols]=16
    [pdf_document]=64 [svg_document]=64 [picture_rows]=64)
declare -A timeout=([analyze_image]=10 [module_grid]=10 [segments]=10 [page_symbols]=10
    [pdf_document]=5 [svg_document]=5 [picture_rows]=10)

fuzz_one() {
    local target="$1"
    local binary="$build/velmira_fuzz_$target"
    local corpus="$build/corpus/$target"
    local seeds="$build/seeds/$target"
    local options=(-max_len="${max_len[$target]}" -timeout="${timeout[$target]}"
        -rss_limit_mb=2048 -malloc_limit_mb="${malloc_limit[$target]}" -artifact_prefix="$build/findings/$target-" -print_final_stats=1)
    # shellcheck disable=SC2206 # an empty extra option is no argument
    options+=(${extra[$target]})
    mkdir -p "$corpus"
    "$binary" "${options[@]}" -runs=0 "$corpus" "$seeds" &&
        "$binary" "${options[@]}" -max_total_time="$seconds" "$corpus" "$seeds"
}

targets=(analyze_image module_grid segments page_symbols pdf_document svg_document picture_rows)
declare -A pids
for target in "${targets[@]}"; do
    fuzz_one "$target" >"$build/logs/$target.log" 2>&1 &
    pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
    if wait "${pids[$target]}"; then
        echo "velmira_fuzz_$target: no finding in ${seconds} s" \
            "($(grep -ho 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$target.log" |
                tail -1 | grep -o '[0-9]*$') inputs)"
    else
        failed=1
        echo "velmira_fuzz_$target: FINDING, see $build/logs/$target.log" >&2
        tail -n 40 "$build/logs/$target.log" >&2
    fi
done
exit "$failed"

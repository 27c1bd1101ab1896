#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them, on a machine otherwise at rest:
#   1. velmira_bench: the decoder beside the floor, zxing-cpp and zbar on 12 pictures, and
#      the table of row times and ratios;
#   2. the command-line reader on 1,000 PNG pictures: pictures per second with 1 core and
#      with all cores, beside ZXingReader (zxing-cpp-tools) with 1 core;
#   3. velmira_bench_loading: the cost of loading those PNGs through Qt and through libspng;
#   4. velmira_bench_stages: the decoder's time stage by stage on the pictures of step 1;
#   5. velmira_bench_pages: pages and a screenshot with symbols among text, and phone-like
#      photographs of 12 and 48 megapixels, read in auto beside zxing-cpp's ReadBarcodes, and
#      the anywhere locator's stages;
#   6. bench/scenes.py: the scenes corpus per class beside ZXingReader and zbarimg, and the
#      three readers' times on its photographs with 1 core;
#   7. bench/endtoend.py: end to end on one core beside ZXingReader, zbarimg and the floor
#      (velmira_bench_floor) on screenshots and pages, qrencode's PNGs, the PNGs of step 2,
#      an A4 page and the scenes' photographs; its CSV drawn by bench/plot.
#
#   bash scripts/bench-velmira.sh [FLAGS for velmira_bench, e.g. --benchmark_repetitions=5]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh bench

build="${VELMIRA_BENCH_BUILD:-build/bench}"
pictures=1000
runs=3

# bench/ configures on its own and takes the decoder and the command-line reader from the tree.
cmake -S bench -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$(nproc)" --target velmira_bench velmira_bench_stages \
    velmira_bench_pages velmira_bench_pngs velmira_bench_loading velmira_bench_documents \
    velmira_bench_floor velmira-decode

echo "== velmira_bench"
"$build/velmira_bench" "$@"

echo
echo "== The command-line reader on $pictures PNG pictures"
png_dir="$build/pngs"
if [[ ! -f "$png_dir/texts.tsv" ]] || (($(find "$png_dir" -name '*.png' | wc -l) != pictures)); then
    rm -rf "$png_dir"
    "$build/velmira_bench_pngs" "$png_dir" "$pictures"
fi
mapfile -t files < <(find "$png_dir" -name '*.png' | sort)
cli="$(realpath "$build/cli/velmira-decode")"

# Median wall time of $runs runs of the command, in seconds; its output of the last run is
# left in $build/last-output.
timed() {
    local times=()
    for ((r = 0; r < runs; ++r)); do
        local start end
        start=$(date +%s.%N)
        "$@" >"$build/last-output" 2>/dev/null || true
        end=$(date +%s.%N)
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((runs + 1) / 2))p"
}

report() {
    local name="$1" seconds="$2" read="$3"
    awk -v n="$name" -v s="$seconds" -v p="$pictures" -v r="$read" \
        'BEGIN { printf "%-34s %8.2f s %9.1f pictures/s   read %d of %d\n", n, s, p / s, r, p }'
}

cat "${files[@]}" >/dev/null  # into the page cache
one_core=$(timed taskset -c 0 "$cli" --json "${files[@]}")
one_core_read=$(grep -c '"status":"decoded"' "$build/last-output" || true)
all_cores=$(timed "$cli" --json "${files[@]}")
all_cores_read=$(grep -c '"status":"decoded"' "$build/last-output" || true)
report "velmira-decode, 1 core" "$one_core" "$one_core_read"
report "velmira-decode, $(nproc) cores" "$all_cores" "$all_cores_read"
if command -v ZXingReader >/dev/null; then
    zxing=$(timed taskset -c 0 ZXingReader -1 -format QRCode "${files[@]}")
    zxing_read=$(grep -c ' QRCode ' "$build/last-output" || true)
    report "ZXingReader -format QRCode, 1 core" "$zxing" "$zxing_read"
    awk -v z="$zxing" -v v="$one_core" \
        'BEGIN { printf "velmira-decode / ZXingReader throughput on 1 core: %.2f\n", z / v }'
else
    echo "ZXingReader not found (Debian zxing-cpp-tools): no comparison"
fi

echo
echo "== velmira_bench_loading"
"$build/velmira_bench_loading" "$png_dir"

echo
echo "== velmira_bench_stages"
"$build/velmira_bench_stages"

echo
echo "== velmira_bench_pages"
"$build/velmira_bench_pages"

echo
echo "== velmira_bench_documents"
"$build/velmira_bench_documents"

echo
echo "== The scenes corpus"
python3 bench/scenes.py --decoder "$cli" --corpus "$build/scenes"

echo
echo "== End to end, one core"
python3 bench/endtoend.py --decoder "$cli" --floor "$build/velmira_bench_floor" \
    --corpus "$build/endtoend" --pngs "$png_dir" --scenes "$build/scenes" \
    --csv "$build/endtoend.csv" --core "${VELMIRA_BENCH_CORE:-2}"
bash bench/plot "$build/endtoend.csv" "$build/endtoend.png"

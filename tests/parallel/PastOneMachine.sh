#!/usr/bin/env bash
# A batch past one machine, as the README runs it with GNU parallel: the NUL-separated list
# of a directory cut into blocks of 3 names and read by velmira-decode on two job slots of
# this machine (--sshlogin 2/:, two "hosts"). The merged JSON lines, sorted by file, are the
# lines of a single run, and each file has the text qrencode put in it. Names with a space
# and with a newline show that blocks are cut between names, never inside one. Without GNU
# parallel the test is skipped (status 77), except in CI, where it fails.
#
#   PastOneMachine.sh VELMIRA_DECODE [PARALLEL]
set -euo pipefail
decoder="$1"
parallel="${2:-}"
if [[ -z "$parallel" || ! -x "$parallel" ]]; then
    [[ -z "${CI:-}" ]] || { echo "GNU parallel is missing: bash scripts/install-deps.sh test" >&2; exit 1; }
    echo "GNU parallel is missing, so the batch over two job slots was not run (skipped);" \
        "bash scripts/install-deps.sh test installs it"
    exit 77
fi
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
export PATH="$(dirname "$decoder"):$(dirname "$parallel"):$PATH" HOME="$scratch"
export PARALLEL_HOME="$scratch/.parallel"

# Eleven pictures in three folders, one file per line of texts.tsv: name, then text.
mkdir -p scans/a scans/b/c
for i in 1 2 3 4; do printf 'scans/a/page-%s.png\tINVOICE 2026-%04d\n' "$i" "$i"; done >texts.tsv
for i in 1 2 3 4 5; do printf 'scans/b/c/%s.png\thttps://example.org/shard/%s\n' "$i" "$i"; done >>texts.tsv
printf 'scans/b/with space.png\tA NAME WITH A SPACE\n' >>texts.tsv
while IFS=$'\t' read -r name text; do
    qrencode -s 3 -o "$name" "$text"
done <texts.tsv
qrencode -s 3 -o $'scans/b/with\nnewline.png' "A NAME WITH A NEWLINE"

find scans -type f -print0 |
    parallel --pipe --recend '\0' -N 3 --sshlogin 2/: --joblog jobs.log \
        velmira-decode --json --files-from - -0 >merged.jsonl ||
    { echo "parallel: status $?" >&2; cat jobs.log >&2; exit 1; }
find scans -type f -print0 | velmira-decode --json --files-from - -0 >single.jsonl

python3 - <<'PY'
import json, sys

def lines(name):
    with open(name, encoding="utf-8") as f:
        return sorted((json.loads(line) for line in f), key=lambda record: record["file"])

failures = []
jobs = [line.split("\t") for line in open("jobs.log", encoding="utf-8").read().splitlines()[1:]]
if len(jobs) != 4 or any(job[6] != "0" for job in jobs):
    failures.append(f"11 names in blocks of 3 ran as {len(jobs)} jobs, exit values "
                    f"{[job[6] for job in jobs]}, not as 4 jobs that all succeeded")
merged, single = lines("merged.jsonl"), lines("single.jsonl")
if merged != single:
    failures.append(f"the merged lines differ from a single run's: {merged} against {single}")
expected = dict(line.rstrip("\n").split("\t") for line in open("texts.tsv", encoding="utf-8"))
expected["scans/b/with\nnewline.png"] = "A NAME WITH A NEWLINE"
read = {record["file"]: record.get("text") for record in merged}
if read != expected:
    failures.append(f"the files read are {read}, not {expected}")
for failure in failures:
    print("velmira_gnu_parallel:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "11 files over 2 job slots in 4 blocks: the same JSON lines as one run"

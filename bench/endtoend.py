#!/usr/bin/env python3
"""Reads picture files end to end, side by side in one run: velmira-decode, ZXingReader
(zxing-cpp-tools), zbarimg (zbar-tools) and the floor (velmira_bench_floor: each file's pixel
data inflated or decoded into kept buffers, and one pass over the pixels). Each reader is one
process for all files of a row, on one core (taskset -c CORE), the median of several runs,
the readers taking turns within each run. The rows:

- screens: about 170 screenshots and document pages (PNG), from bench/endtoend_corpus.py;
- singles: 1,000 single symbols as qrencode writes them (1-bit palette, all-opaque tRNS);
- pngs: the 1,000 PNGs of velmira_bench_pngs (1-bit grey, 8-bit grey, RGB), with --pngs;
- a4: one A4 page at 300 dpi (2480 x 3508 grey PNG) with three symbols;
- photos: the scenes corpus' photographs (JPEG, the photo and phone classes), with --scenes.

    bench/endtoend.py --decoder VELMIRA_DECODE --floor VELMIRA_BENCH_FLOOR
                      [--corpus DIR] [--pngs DIR] [--scenes DIR] [--csv FILE]
                      [--core N] [--runs N] [--rows screens,singles,...] [--before CSV]

Prints a table (the symbols each reader read of those the files hold, wrong reads in
brackets, the seconds of each, and the ratios ZXingReader / velmira and velmira / floor) and
writes it as CSV for bench/plot. The rows' pictures are written into the corpus folder first
where it lacks them. A peer that is not installed is left out. With --before (the CSV of an
earlier run), velmira-decode's seconds then and now follow, row by row.
"""

import argparse
import csv
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import scenes  # noqa: E402
from scenes import check_scenes  # noqa: E402

ROWS = ("screens", "singles", "pngs", "a4", "photos")
TITLES = {
    "screens": "screenshots and pages",
    "singles": "qrencode PNGs",
    "pngs": "velmira_bench_pngs",
    "a4": "A4 page at 300 dpi",
    "photos": "scene photographs (JPEG)",
}
COLUMNS = ("row", "title", "files", "symbols", "velmira_read", "zxing_read", "zbar_read",
           "velmira_s", "zxing_s", "zbar_s", "floor_s", "zxing_over_velmira",
           "zbar_over_velmira", "velmira_over_floor")


class Row:
    """A row's files (relative to its folder) and, for each, the pictures' manifest entry
    that check_scenes.score takes: the texts its symbols hold."""

    def __init__(self, name, folder, pictures, formats):
        self.name = name
        self.folder = folder
        self.pictures = pictures
        self.files = [p["file"] for p in pictures]
        self.formats = formats  # for ZXingReader

    def symbols(self):
        return sum(len(p["texts"]) for p in self.pictures)


def listed_row(name, folder):
    """A folder with texts.tsv: a file and one of its symbols' texts a line."""
    texts = {}
    with open(os.path.join(folder, "texts.tsv"), encoding="utf-8") as listing:
        for line in listing:
            file, _, text = line.rstrip("\n").partition("\t")
            texts.setdefault(file, []).append(text)
    pictures = [{"file": f, "texts": t} for f, t in sorted(texts.items())]
    return Row(name, folder, pictures, "QRCode")


def photographs_row(corpus):
    pictures = [p for p in check_scenes.load_pictures(corpus)
                if p["class"] in scenes.PHOTOGRAPHS]
    return Row("photos", corpus, pictures, "QRCode,MicroQRCode")


def load_rows(args):
    rows = []
    for name in args.rows.split(","):
        if name not in ROWS:
            sys.exit("no row %r; the rows: %s" % (name, ", ".join(ROWS)))
        if name in ("screens", "singles", "a4"):
            folder = os.path.join(args.corpus, name)
            if not os.path.exists(os.path.join(folder, "texts.tsv")):
                subprocess.run([sys.executable, os.path.join(HERE, "endtoend_corpus.py"),
                                args.corpus, "--rows", name], check=True)
            rows.append(listed_row(name, folder))
        elif name == "pngs":
            if args.pngs and os.path.exists(os.path.join(args.pngs, "texts.tsv")):
                rows.append(listed_row(name, args.pngs))
            else:
                print("left out: the pngs row (--pngs DIR, written by velmira_bench_pngs)")
        elif name == "photos":
            if args.scenes and os.path.exists(os.path.join(args.scenes, "manifest.json")):
                rows.append(photographs_row(args.scenes))
            else:
                print("left out: the photos row (--scenes DIR, written by make_scenes.py)")
    return rows


# The readers: a name, the command that reads a list of files, and what it read of a row
# (for each file, its texts as (text, whole) pairs).


def velmira_reader(decoder):
    return ("velmira", lambda row: scenes.velmira_command(decoder),
            lambda row: scenes.velmira_texts(decoder, row.folder, row.files))


def zxing_reader():
    return ("zxing", lambda row: scenes.zxing_command(row.formats),
            lambda row: scenes.zxing_texts(row.folder, row.files, row.formats))


def zbar_reader():
    return ("zbar", lambda row: ["zbarimg", "-q", "--raw", "-Sdisable", "-Sqrcode.enable"],
            lambda row: scenes.zbar_texts(row.folder, row.files))


def floor_reader(floor):
    return ("floor", lambda row: [floor], None)


def symbols_read(row, texts):
    """The symbols of the row that `texts` read, and the wrong reads."""
    read = wrong = 0
    for picture in row.pictures:
        good, bad = check_scenes.score(picture, texts.get(picture["file"], []))
        read += len(good)
        wrong += len(bad)
    return read, wrong


def timed_runs(row, readers, core, runs):
    """Each reader's median seconds over `runs` runs, the readers taking turns in each."""
    seconds = {name: [] for name, _, _ in readers}
    for run in range(runs):
        for name, command, _ in readers[run % len(readers):] + readers[:run % len(readers)]:
            start = time.perf_counter()
            subprocess.run(["taskset", "-c", str(core)] + command(row) + row.files,
                           cwd=row.folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            seconds[name].append(time.perf_counter() - start)
    return {name: statistics.median(times) for name, times in seconds.items()}


def ratio(a, b):
    return a / b if a is not None and b else None


def measure(row, readers, core, runs):
    for path in row.files:  # into the page cache
        with open(os.path.join(row.folder, path), "rb") as f:
            f.read()
    result = {"row": row.name, "title": TITLES[row.name], "files": len(row.files),
              "symbols": row.symbols()}
    for name, _, read_all in readers:
        if read_all:
            result[name + "_read"] = symbols_read(row, read_all(row))
    for name, s in timed_runs(row, readers, core, runs).items():
        result[name + "_s"] = s
    result["zxing_over_velmira"] = ratio(result.get("zxing_s"), result["velmira_s"])
    result["zbar_over_velmira"] = ratio(result.get("zbar_s"), result["velmira_s"])
    result["velmira_over_floor"] = ratio(result["velmira_s"], result.get("floor_s"))
    return result


def cell(value, form):
    return "-" if value is None else form % value


def print_table(results, core, runs):
    print("End to end, one process a reader and row, core %d, median of %d runs; symbols read "
          "(wrong reads in brackets) and seconds" % (core, runs))
    header = ("%-26s %5s %7s %13s %13s %13s %9s %9s %9s %9s %9s %9s"
              % ("row", "files", "symbols", "velmira read", "ZXing read", "zbar read",
                 "velmira", "ZXing", "zbarimg", "floor", "ZX/vel", "vel/floor"))
    print(header)
    for r in results:
        reads = [cell(r.get(n + "_read"), "%d (%d)") for n in ("velmira", "zxing", "zbar")]
        print("%-26s %5d %7d %13s %13s %13s %9s %9s %9s %9s %9s %9s"
              % (r["title"], r["files"], r["symbols"], *reads,
                 cell(r.get("velmira_s"), "%.3f s"), cell(r.get("zxing_s"), "%.3f s"),
                 cell(r.get("zbar_s"), "%.3f s"), cell(r.get("floor_s"), "%.3f s"),
                 cell(r["zxing_over_velmira"], "%.2f"), cell(r["velmira_over_floor"], "%.2f")))


def write_csv(results, path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path + ".part", "w", newline="", encoding="utf-8") as f:
        writer = csv.writer(f)
        writer.writerow(COLUMNS)
        for r in results:
            values = []
            for c in COLUMNS:
                v = r.get(c)
                if isinstance(v, tuple):
                    v = v[0]
                values.append("" if v is None else ("%.4f" % v if isinstance(v, float) else v))
            writer.writerow(values)
    os.replace(path + ".part", path)


def print_before(results, path):
    with open(path, newline="", encoding="utf-8") as f:
        before = {r["row"]: r for r in csv.DictReader(f)}
    print()
    print("velmira-decode against %s" % path)
    print("%-26s %9s %9s %11s" % ("row", "before", "now", "before/now"))
    for r in results:
        then = before.get(r["row"], {}).get("velmira_s")
        then = float(then) if then else None
        print("%-26s %9s %9s %11s" % (r["title"], cell(then, "%.3f s"),
                                      cell(r["velmira_s"], "%.3f s"),
                                      cell(ratio(then, r["velmira_s"]), "%.2f")))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--decoder", required=True, help="the velmira-decode to measure")
    parser.add_argument("--floor", required=True, help="velmira_bench_floor")
    parser.add_argument("--corpus", default=os.path.join("build", "bench", "endtoend"))
    parser.add_argument("--pngs", help="the folder of velmira_bench_pngs's pictures")
    parser.add_argument("--scenes", help="the full scenes corpus (make_scenes.py --full)")
    parser.add_argument("--csv", default=os.path.join("build", "bench", "endtoend.csv"))
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--rows", default=",".join(ROWS))
    parser.add_argument("--before", help="the CSV of an earlier run, to set beside")
    args = parser.parse_args()

    readers = [velmira_reader(os.path.abspath(args.decoder))]
    if shutil.which("ZXingReader"):
        readers.append(zxing_reader())
    else:
        print("left out: ZXingReader (zxing-cpp-tools) is not installed")
    if shutil.which("zbarimg"):
        readers.append(zbar_reader())
    else:
        print("left out: zbarimg (zbar-tools) is not installed")
    readers.append(floor_reader(os.path.abspath(args.floor)))

    results = [measure(row, readers, args.core, args.runs) for row in load_rows(args)]
    print_table(results, args.core, args.runs)
    if args.before:
        print_before(results, args.before)
    write_csv(results, args.csv)
    print("written: %s" % args.csv)
    return 0


if __name__ == "__main__":
    sys.exit(main())

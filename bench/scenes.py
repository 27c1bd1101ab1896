#!/usr/bin/env python3
"""Measures the readers on the scenes corpus: per class, how many symbols velmira-decode,
ZXingReader (zxing-cpp-tools) and zbarimg (zbar-tools) read, wrong reads counted apart, and
the end-to-end time of each on the folder of photographs (the photo and phone classes): one
process for all files, on one core (taskset -c CORE), the median of several runs.

    bench/scenes.py --decoder VELMIRA_DECODE [--corpus DIR] [--small] [--runs N] [--core N]

The corpus (make_scenes.py, the full one unless --small) is written into DIR first unless
DIR already holds one of that size. A reader that is not installed is left out.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(os.path.dirname(HERE), "tests", "scenes")
sys.path.insert(0, SCENES)
import check_scenes  # noqa: E402

PHOTOGRAPHS = ("photo", "phone")


# Each reader: its texts for each file (relative to the corpus), as (text, whole) pairs, and
# the command that reads a list of files for the timing.


def velmira_texts(decoder, corpus, files):
    lines = check_scenes.run_decoder(decoder, corpus, files, [], timeout=3600)
    return {f: check_scenes.verified_texts(lines[f]) for f in files if f in lines}


def velmira_command(decoder):
    return [decoder, "--jobs", "1", "-q", "--no-progress"]


ZXING_LINE = re.compile(r'^(\S+) (\S+) "(.*)"$')


def zxing_texts(corpus, files, formats="QRCode,MicroQRCode"):
    done = subprocess.run(zxing_command(formats) + files,
                          cwd=corpus, capture_output=True, text=True, errors="replace")
    texts = {f: [] for f in files}
    for line in done.stdout.splitlines():
        match = ZXING_LINE.match(line)
        if match and match.group(1) in texts:
            texts[match.group(1)].append((match.group(3), True))
    return texts


def zxing_command(formats="QRCode,MicroQRCode"):
    return ["ZXingReader", "-1", "-format", formats]


def zbar_texts(corpus, files):
    done = subprocess.run(["zbarimg", "--xml", "-q", "-Sdisable", "-Sqrcode.enable"] + files,
                          cwd=corpus, capture_output=True, text=True, errors="replace")
    texts = {f: [] for f in files}
    namespace = "{http://zbar.sourceforge.net/2008/barcode}"
    root = ElementTree.fromstring(done.stdout or "<barcodes/>")
    for source in root.iter(namespace + "source"):
        name = source.get("href")
        for data in source.iter(namespace + "data"):
            if name in texts:
                texts[name].append((data.text or "", True))
    return texts


def zbar_command():
    return ["zbarimg", "-q", "-Sdisable", "-Sqrcode.enable"]


def median_seconds(command, files, corpus, core, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", str(core)] + command + files, cwd=corpus,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--decoder", required=True, help="the velmira-decode to measure")
    parser.add_argument("--corpus", default=os.path.join("build", "scenes"))
    parser.add_argument("--small", action="store_true", help="the test's corpus, not the full one")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--core", type=int, default=0)
    args = parser.parse_args()
    decoder = os.path.abspath(args.decoder)

    size = "small" if args.small else "full"
    manifest = os.path.join(args.corpus, "manifest.json")
    if not os.path.exists(manifest) or check_scenes.load_corpus_size(args.corpus) != size:
        shutil.rmtree(args.corpus, ignore_errors=True)
        subprocess.run([sys.executable, os.path.join(SCENES, "make_scenes.py"), args.corpus]
                       + ([] if args.small else ["--full"]), check=True)
    pictures = check_scenes.load_pictures(args.corpus)
    files = [p["file"] for p in pictures]

    readers = [("velmira", lambda: velmira_texts(decoder, args.corpus, files),
                velmira_command(decoder))]
    missing = []
    if shutil.which("ZXingReader"):
        readers.append(("ZXingReader", lambda: zxing_texts(args.corpus, files), zxing_command()))
    else:
        missing.append("ZXingReader (zxing-cpp-tools)")
    if shutil.which("zbarimg"):
        readers.append(("zbarimg", lambda: zbar_texts(args.corpus, files), zbar_command()))
    else:
        missing.append("zbarimg (zbar-tools)")

    classes = list(dict.fromkeys(p["class"] for p in pictures))
    symbols = {c: sum(len(p["texts"]) for p in pictures if p["class"] == c) for c in classes}
    # ZXingReader joins the Structured Append symbols of a whole batch and gives each message
    # after the last file: such a join is no wrong read of that file.
    joins = {t for p in pictures for t in p.get("joinedTexts", [])}
    counts = {}  # (reader, class) -> [read, wrong]
    for name, read_all, _ in readers:
        texts = read_all()
        for picture in pictures:
            read, bad = check_scenes.score(picture, texts.get(picture["file"], []))
            bad = [t for t in bad if t not in joins]
            cell = counts.setdefault((name, picture["class"]), [0, 0])
            cell[0] += len(read)
            cell[1] += len(bad)

    print("Symbols read on the %s scenes corpus (%d pictures), wrong reads in brackets"
          % (size, len(pictures)))
    print("%-8s %8s" % ("class", "symbols") + "".join(" %14s" % n for n, _, _ in readers))
    for c in classes + ["all"]:
        row = "%-8s %8d" % (c, sum(symbols.values()) if c == "all" else symbols[c])
        for name, _, _ in readers:
            if c == "all":
                read = sum(counts[(name, k)][0] for k in classes)
                bad = sum(counts[(name, k)][1] for k in classes)
            else:
                read, bad = counts[(name, c)]
            row += " %14s" % ("%d (%d)" % (read, bad))
        print(row)
    for m in missing:
        print("left out: %s is not installed" % m)

    photographs = [p["file"] for p in pictures if p["class"] in PHOTOGRAPHS]
    megapixels = sum(p["distortion"]["size"][0] * p["distortion"]["size"][1]
                     for p in pictures if p["class"] in PHOTOGRAPHS) / 1e6
    print()
    print("End to end on the %d photographs (%.0f megapixels), one process each, core %d, "
          "median of %d runs" % (len(photographs), megapixels, args.core, args.runs))
    for path in photographs:  # into the page cache
        with open(os.path.join(args.corpus, path), "rb") as f:
            f.read()
    seconds = {}
    for name, _, command in readers:
        seconds[name] = median_seconds(command, photographs, args.corpus, args.core, args.runs)
        print("%-12s %8.2f s %8.1f pictures/s" % (name, seconds[name],
                                                  len(photographs) / seconds[name]))
    for name in seconds:
        if name != "velmira":
            print("%s / velmira: %.2f" % (name, seconds[name] / seconds["velmira"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

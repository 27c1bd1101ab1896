#!/usr/bin/env python3
"""Reads the scenes corpus with velmira-decode --json and checks every picture:

- never a wrong text: every text reported as read (intact or corrected) is one of the texts
  that picture's symbols hold (or, for Structured Append, the message they join to);
- every case of the must-read table (must_read.txt) reads all its symbols, or as many as the
  table says.

    check_scenes.py --decoder VELMIRA_DECODE --corpus DIR [--make] [--full]
                    [--must-read FILE] [--also=OPTIONS]... [-- DECODER_OPTIONS...]

With --make the corpus is first written into DIR by make_scenes.py. Each --also reads the
corpus once more with other options (--also=--no-correct) and checks only for wrong reads.
Prints a summary per class (symbols read, not read, wrong) and every wrong read and missed
must-read case.
"""

import argparse
import fnmatch
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load_must_read(path):
    """The must-read table: lines of CASE-PATTERN [SYMBOLS], '#' starts a comment. A pattern
    is a shell pattern over case names (labels-00?); SYMBOLS, when given, is how many of each
    matching case's symbols must read (otherwise all)."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            words = line.split("#", 1)[0].split()
            if not words:
                continue
            if len(words) > 2 or (len(words) == 2 and not words[1].isdigit()):
                sys.exit("%s:%d: expected CASE-PATTERN [SYMBOLS]" % (path, number))
            rows.append((words[0], int(words[1]) if len(words) == 2 else None, number))
    return rows


def verified_texts(line):
    """The texts velmira-decode gives as read, each with whether it is whole: a symbol decoded
    (whole) or stopped at a mode it does not read (the text before it, unfinished). Every text
    it gives under "text" is given as read: a symbol damaged beyond correction keeps its text
    as sampled under "unverifiedText" alone, so a text beside "verification": "damaged" is a
    fault too, and is checked as a read."""
    texts = []
    for symbol in line.get("symbols") or []:
        status = symbol.get("status")
        text = symbol.get("text")
        if text is None:
            continue
        texts.append((text, status == "decoded"))
    return texts


def score(picture, texts):
    """Which of the picture's symbols `texts` (pairs of text and whether it is whole) read,
    and which texts are wrong: a whole text must be one of the texts the picture's symbols
    hold or join to, an unfinished one must begin one of them."""
    expected = set(picture["texts"])
    allowed = expected | set(picture.get("joinedTexts", []))
    read = expected & {t for t, whole in texts if whole}
    bad = [t for t, whole in texts
           if not (t in allowed if whole else any(a.startswith(t) for a in allowed))]
    return read, bad


def load_manifest(corpus):
    with open(os.path.join(corpus, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)


def load_pictures(corpus):
    return load_manifest(corpus)["pictures"]


def load_corpus_size(corpus):
    """"small" (the test's) or "full"."""
    return load_manifest(corpus)["corpus"]


def run_decoder(decoder, corpus, files, options, timeout):
    listing = "\n".join(os.path.join(corpus, f) for f in files) + "\n"
    done = subprocess.run([decoder, "--json", "--no-progress", "--files-from", "-"] + options,
                          input=listing.encode(), capture_output=True, timeout=timeout)
    if done.returncode not in (0, 1):
        sys.stderr.write(done.stderr.decode(errors="replace"))
        sys.exit("velmira-decode ended with status %d" % done.returncode)
    lines = {}
    for raw in done.stdout.decode("utf-8", errors="replace").splitlines():
        if raw.strip():
            line = json.loads(raw)
            lines[os.path.relpath(line["file"], corpus)] = line
    return lines


def check_pass(pictures, lines, must_read, label):
    """One run's reports against the corpus: its summary per class printed under `label`,
    and the failures (wrong reads, and must-read cases missed when `must_read` is given)."""
    used = set()
    summary = {}
    failures = []
    for picture in pictures:
        line = lines.get(picture["file"])
        if line is None:
            sys.exit("no report for %s" % picture["file"])
        expected = set(picture["texts"])
        read, bad = score(picture, verified_texts(line))
        counts = summary.setdefault(picture["class"], [0, 0, 0])
        counts[0] += len(read)
        counts[1] += len(expected) - len(read)
        counts[2] += len(bad)
        for text in bad:
            failures.append("%s%s: read %r, which is none of its symbols' texts nor begins one"
                            % (label, picture["file"], text))
        for pattern, needed, number in must_read or []:
            if fnmatch.fnmatchcase(picture["case"], pattern):
                used.add(number)
                want = len(expected) if needed is None else min(needed, len(expected))
                if len(read) < want:
                    failures.append("%s%s: %d of %d symbols read, must read %d (must_read.txt:%d)"
                                    % (label, picture["file"], len(read), len(expected), want,
                                       number))
    print("velmira-decode --json %s" % label.strip(": ") if label else "velmira-decode --json")
    print("%-8s %6s %9s %6s" % ("class", "read", "not read", "wrong"))
    for cls, (read, unread, bad) in summary.items():
        print("%-8s %6d %9d %6d" % (cls, read, unread, bad))
    total = [sum(c[i] for c in summary.values()) for i in range(3)]
    print("%-8s %6d %9d %6d" % ("all", *total))
    return failures, used


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--decoder", required=True, help="the velmira-decode to run")
    parser.add_argument("--corpus", required=True)
    parser.add_argument("--make", action="store_true", help="write the corpus first")
    parser.add_argument("--full", action="store_true", help="with --make: the larger corpus")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--must-read", default=os.path.join(HERE, "must_read.txt"))
    parser.add_argument("--also", action="append", default=[], metavar="OPTIONS",
                        help="read the corpus again with these options (split at spaces), "
                             "checking only that nothing reads wrong")
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("options", nargs="*", help="more options for velmira-decode")
    args = parser.parse_args()

    if args.make:
        command = [sys.executable, os.path.join(HERE, "make_scenes.py"), args.corpus,
                   "--jobs", str(args.jobs)] + (["--full"] if args.full else [])
        subprocess.run(command, check=True)
    pictures = load_pictures(args.corpus)
    files = [p["file"] for p in pictures]

    must_read = load_must_read(args.must_read)
    lines = run_decoder(args.decoder, args.corpus, files, args.options, args.timeout)
    failures, used = check_pass(pictures, lines, must_read, " ".join(args.options))
    for number, pattern in ((n, p) for p, _, n in must_read if n not in used):
        if not args.full:
            failures.append("must_read.txt:%d: %s matches no case of the corpus"
                            % (number, pattern))
    for options in args.also:
        print()
        lines = run_decoder(args.decoder, args.corpus, files, options.split(), args.timeout)
        failures += check_pass(pictures, lines, None, options + ": ")[0]
    for message in failures:
        print("FAIL " + message)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Checks that two builds of velmira-decode read a corpus the same, byte for byte: runs each
over the same folders, with --json and with plain output (-H), and reports every file whose
texts differ (in the JSON's symbols or in the plain output), every file read to the same
texts in another order, and apart from those, the files whose JSON differs only in the
symbols' positions (the corners and module pitch, which a changed loading road may move
legitimately) and those whose JSON differs in any other field.

    bench/same_reads.py OLD_DECODER NEW_DECODER DIR_OR_FILE... [--options "..."] [--cores 2-14]

Exits 0 when no texts differ and the JSON differs in nothing but positions, 1 otherwise.
"""

import argparse
import json
import re
import subprocess
import sys

# Where a changed road may legitimately move a read: the symbol's corners and module pitch.
POSITIONS = frozenset({"position", "modulePitch"})


def run(decoder, paths, options, cores, extra):
    done = subprocess.run(["taskset", "-c", cores, decoder, "--no-progress"] + extra + options
                          + ["--"] + paths, capture_output=True)
    if done.returncode not in (0, 1):
        sys.stderr.write(done.stderr.decode(errors="replace"))
        sys.exit("%s ended with status %d" % (decoder, done.returncode))
    return done.stdout.decode("utf-8", errors="surrogateescape")


def json_reads(decoder, paths, options, cores):
    """Each file's JSON object, by its name."""
    reads = {}
    for line in run(decoder, paths, options, cores, ["--json"]).splitlines():
        if line.strip():
            read = json.loads(line)
            reads[read["file"]] = read
    return reads


def plain_reads(decoder, paths, options, cores, files):
    """Each file's lines of plain output (-H), by its name: a line that starts with a known
    file's name and ': ' begins that file's lines, any other goes on the line before (a text
    of several lines)."""
    reads = {}
    current = None
    for line in run(decoder, paths, options, cores, ["-H"]).split("\n"):
        name = next((f for f in _prefixes(line) if f in files), None)
        if name is not None:
            current = name
            reads.setdefault(name, []).append(line[len(name) + 2:])
        elif current is not None:
            reads[current][-1] += "\n" + line
    return reads


def _prefixes(line):
    """The names that `line` may start with, before each ': ' in it, longest last."""
    at = line.find(": ")
    while at >= 0:
        yield line[:at]
        at = line.find(": ", at + 1)


def texts(read):
    """The texts a file's JSON gives, in order, each with its symbol's status."""
    symbols = read.get("symbols")
    if symbols is None:
        return [(read.get("status"), read.get("text"))]
    return [(s.get("status"), s.get("text")) for s in symbols]


def without(value, keys):
    """`value` with every field named in `keys` taken out, at any depth."""
    if isinstance(value, dict):
        return {k: without(v, keys) for k, v in value.items() if k not in keys}
    if isinstance(value, list):
        return [without(v, keys) for v in value]
    return value


def differing_fields(old, new, path=""):
    """The paths of the fields where `old` and `new` differ."""
    if isinstance(old, dict) and isinstance(new, dict):
        fields = []
        for key in sorted(set(old) | set(new)):
            fields += differing_fields(old.get(key), new.get(key), path + "." + key)
        return fields
    if isinstance(old, list) and isinstance(new, list) and len(old) == len(new):
        fields = []
        for i, (a, b) in enumerate(zip(old, new)):
            fields += differing_fields(a, b, "%s[%d]" % (path, i))
        return fields
    return [] if old == new else [path or "."]


def field_names(paths):
    """The fields of `paths` once each, their indexes left out: ".symbols[].position"."""
    return ", ".join(dict.fromkeys(re.sub(r"\[\d+\]", "[]", p) for p in paths))


def compare(old_json, new_json, old_plain, new_plain):
    """Files by what differs: texts, order, positions, other fields."""
    found = {"texts": [], "order": [], "positions": [], "fields": []}
    for name in sorted(set(old_json) | set(new_json)):
        old, new = old_json.get(name), new_json.get(name)
        if old is None or new is None:
            found["texts"].append((name, "read by one decoder only"))
            continue
        if texts(old) != texts(new):
            kind = "order" if sorted(map(repr, texts(old))) == sorted(map(repr, texts(new))) \
                else "texts"
            found[kind].append((name, "%r -> %r" % (texts(old), texts(new))))
            continue
        if old_plain.get(name, []) != new_plain.get(name, []):
            found["texts"].append((name, "plain output %r -> %r"
                                   % (old_plain.get(name, []), new_plain.get(name, []))))
            continue
        if old == new:
            continue
        if without(old, POSITIONS) == without(new, POSITIONS):
            found["positions"].append((name, field_names(differing_fields(old, new))))
        else:
            found["fields"].append((name, field_names(differing_fields(without(old, POSITIONS),
                                                                       without(new, POSITIONS)))))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("paths", nargs="+", help="folders (walked by velmira-decode) or files")
    parser.add_argument("--options", default="", help="options for both decoders")
    parser.add_argument("--cores", default="2-14", help="the processors for taskset -c")
    parser.add_argument("--show", type=int, default=20, help="files shown of each kind")
    args = parser.parse_args()
    options = args.options.split()

    reads = {}
    for side, decoder in (("old", args.old), ("new", args.new)):
        found = json_reads(decoder, args.paths, options, args.cores)
        reads[side] = (found, plain_reads(decoder, args.paths, options, args.cores, set(found)))
    found = compare(reads["old"][0], reads["new"][0], reads["old"][1], reads["new"][1])

    total = len(set(reads["old"][0]) | set(reads["new"][0]))
    titles = {"texts": "texts differ", "order": "the same texts in another order",
              "positions": "JSON differs only in positions",
              "fields": "JSON differs in other fields"}
    print("%d files read by both decoders" % total)
    for kind, title in titles.items():
        print("%-36s %d" % (title + ":", len(found[kind])))
        for name, detail in found[kind][:args.show]:
            print("  %s: %s" % (name, detail[:300]))
        if len(found[kind]) > args.show:
            print("  ... and %d more" % (len(found[kind]) - args.show))
    same = not found["texts"] and not found["order"] and not found["fields"]
    print("same reads" if same else "the reads differ")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())

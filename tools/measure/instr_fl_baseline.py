#!/usr/bin/env python3
"""InstrFL against InstrFL@<revision> by family of rows, from one benchmark run's JSON.

usage: tools/measure/instr_fl_baseline.py RUN.json REVISION

Each figure is a geometric mean over the family's rows of one routine's median time over
another's on the same row (below 1: the first faster): today's InstrFL and the revision's, each
over strstr (as the run's glibc dispatches it), InstrQV, StringZilla and the floor, and today's
over the revision's.
"""
import collections
import json
import math
import sys


def main():
    path, revision = sys.argv[1], sys.argv[2]
    runs = json.load(open(path))
    median = {}
    for bench in runs["benchmarks"]:
        if bench.get("aggregate_name") != "median":
            continue
        routine, row = bench["name"][: -len("_median")].split("/", 1)
        median[(routine, row)] = bench["real_time"]
    rows = sorted({row for _, row in median})

    def size(row):
        tail = row.rsplit("/", 1)[-1]
        return int(tail) if tail.isdigit() else 0

    families = collections.OrderedDict(
        [
            ("real texts >= 64 KiB", [r for r in rows if r.startswith("real_") and size(r) >= 65536]),
            ("filter-defeating rows", [r for r in rows if r.startswith("filter_")]),
            ("texts <= 4 KiB", [r for r in rows if 0 < size(r) <= 4096 and not r.startswith("filter_")]),
            ("Mainstr/sum", [r for r in rows if r == "Mainstr/sum"]),
            ("prose_frequent4/65536", [r for r in rows if r == "prose_frequent4/65536"]),
            ("no_candidate", [r for r in rows if r.startswith("no_candidate/")]),
        ]
    )
    old = "InstrFL@" + revision
    pairs = [("InstrFL", old)] + [(a, b) for a in ("InstrFL", old) for b in ("strstr", "InstrQV", "stringzilla", "floor")]

    def mean(family, a, b):
        ratios = [median[(a, r)] / median[(b, r)] for r in family if (a, r) in median and (b, r) in median]
        if not ratios:
            return "n/a"
        return "%.3f" % math.exp(sum(map(math.log, ratios)) / len(ratios))

    names = ["%s / %s" % (a.replace(old, "@" + revision), b.replace(old, "@" + revision)) for a, b in pairs]
    width = max(len(f) for f in families)
    print("%-*s  rows  %s" % (width, "family", "  ".join(names)))
    for name, family in families.items():
        cells = ["%*s" % (len(n), mean(family, a, b)) for n, (a, b) in zip(names, pairs)]
        print("%-*s  %4d  %s" % (width, name, len(family), "  ".join(cells)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Each run of a set, read from its JSON: what decided its B/A row.

Usage: tools/measure/verdict_runs.py SET_DIR...
  SET_DIR holds run<k>.json (tools/measure/verdict_targets.sh's $RAW). For each set it prints
  the median over its runs of each placement's median, with their standard deviation (runs
  with a figure at every placement only), and then a line per run: the verdict, the figure,
  the processes' 99 % interval, n = the processes with a figure of their own, and each
  placement's median with its 95 % interval.
"""
import json
import pathlib
import re
import statistics
import sys


def runs_of(folder):
    def number(path):
        return int(re.search(r"run([0-9]+)\.json$", path.name).group(1))

    for path in sorted(pathlib.Path(folder).glob("run*.json"), key=number):
        try:
            figure = json.loads(path.read_text())["figures"][0]
        except (OSError, ValueError, KeyError, IndexError):
            continue
        yield path.name, figure


def number_or_na(value, form):
    return "n/a" if value is None else form % value


def main(folders):
    if not folders:
        print(__doc__.strip(), file=sys.stderr)
        return 1
    for folder in folders:
        print("# " + folder)
        rows = [[p["ratio"] for p in f["placements"]] for _, f in runs_of(folder)]
        rows = [r for r in rows if r and None not in r]
        if rows and len({len(r) for r in rows}) == 1:
            columns = list(zip(*rows))
            print("#   %d runs, placement medians %s, sd %s" % (
                len(rows), " ".join("%.4f" % statistics.median(c) for c in columns),
                " ".join("%.4f" % statistics.pstdev(c) for c in columns)))
        for name, f in runs_of(folder):
            placements = " ".join(
                "%s[%s-%s]" % (number_or_na(p["ratio"], "%.4f"), number_or_na(p["low"], "%.3f"),
                               number_or_na(p["high"], "%.3f")) for p in f["placements"])
            print("#   %s %s %s proc %s-%s n=%d %s" % (
                name, f["verdict"][:5], number_or_na(f["ratio"], "%.4f"),
                number_or_na(f["process_low"], "%.3f"), number_or_na(f["process_high"], "%.3f"),
                len(f.get("process_figures") or []), placements))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

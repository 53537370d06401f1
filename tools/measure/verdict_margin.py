#!/usr/bin/env python3
"""Decides the B/A rows of kept runs again with a smallest change, from their JSON.

Usage: tools/measure/verdict_margin.py [--against=interval] MARGIN[,MARGIN...] SET_DIR...
  SET_DIR holds run<k>.json (tools/measure/verdict_targets.sh's $RAW). A row is "slower" when
  its processes' interval (process_low) lies above 1 + MARGIN and every placement's median above
  1, "faster" when process_high lies below 1 - MARGIN and every placement's median below 1, as
  statistics.cpp decides with 8 processes or more. Prints each set's tally for each margin.
  --against=interval: a placement stands against the verdict only when its whole 95 % interval
  lies on the other side of 1 (a placement whose interval holds 1 no longer blocks it), the
  rule that the processes' interval alone decides unless a placement says the opposite.
"""
import json
import pathlib
import sys


def decide(row, margin, against_interval=False):
    places = row["placements"]
    ratios = [p["ratio"] for p in places]
    if row["process_low"] is None or any(r is None for r in ratios) or row["verdict"] == "contended":
        return row["verdict"]
    if against_interval:
        above = all(p["high"] > 1 for p in places)  # none wholly below 1
        below = all(p["low"] < 1 for p in places)  # none wholly above 1
    else:
        above = all(r > 1 for r in ratios)
        below = all(r < 1 for r in ratios)
    if row["process_low"] > 1 + margin and above:
        return "slower"
    if row["process_high"] < 1 - margin and below:
        return "faster"
    return "undecided"


def main():
    args = sys.argv[1:]
    against_interval = bool(args) and args[0] == "--against=interval"
    if against_interval:
        args = args[1:]
    if len(args) < 2:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    margins = [float(m) for m in args[0].split(",")]
    for folder in args[1:]:
        rows = []
        for path in sorted(pathlib.Path(folder).glob("run*.json")):
            doc = json.loads(path.read_text())
            # {"context": ..., "figures": [...]}; runs from before the machine was named hold
            # the figures alone.
            figures = doc["figures"] if isinstance(doc, dict) else doc
            rows += [r for r in figures if r["a"] != r["b"]]
        for margin in margins:
            tally = {}
            for row in rows:
                verdict = decide(row, margin, against_interval)
                tally[verdict] = tally.get(verdict, 0) + 1
            text = " ".join(f"{v} {n}/{len(rows)}" for v, n in sorted(tally.items()))
            print(f"{folder}  margin {margin:.3f}: {text}")


if __name__ == "__main__":
    main()
